// The temporary home the unit tests share: a fresh folder per test, an environment that names it,
// and removal afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/posix/environment.h"

namespace qm::testing {

/// An environment of exactly these variables.
[[nodiscard]] inline EnvLookup fake_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

/// A new folder under the system's temporary folder, removed with everything in it when destroyed.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
  }
  ~TempHome() {
    std::error_code ignored;  // a folder a test made unreadable must not fail the next test
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  /// `relative` below the root, as text.
  [[nodiscard]] std::string path(std::string_view relative) const { return (root_ / relative).string(); }

  /// Makes `relative` and its parents.
  void folder(std::string_view relative) const { std::filesystem::create_directories(root_ / relative); }
  /// Writes `text` to `relative`, making its folder first.
  void file(std::string_view relative, std::string_view text) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }

  /// An environment with HOME at `home` below the root and the given variables.
  [[nodiscard]] EnvLookup env(std::string_view home = "",
                              std::map<std::string, std::string> more = {}) const {
    more.emplace("HOME", home.empty() ? root_.string() : path(home));
    return fake_env(std::move(more));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace qm::testing
