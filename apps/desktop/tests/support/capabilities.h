// Test helper: the application's own permission sets, read from the source tree.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qm::testing {

/// The permission sets under capabilities/, as the manifest carries them (a list).
inline nlohmann::json application_capabilities() {
  const auto dir = std::filesystem::path(QM_SOURCE_DIR) / "capabilities";
  nlohmann::json sets = nlohmann::json::array();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    sets.push_back(nlohmann::json::parse(in));
  }
  if (sets.empty()) throw std::runtime_error("no permission sets in " + dir.string());
  return sets;
}

}  // namespace qm::testing
