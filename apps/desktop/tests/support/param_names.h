// Readable names for parametrised cases: the case's number and a short form of what it is about.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm::testing {

/// "<index>_<text>" with every run of characters other than letters and digits turned into one "_",
/// cut to a length a test list can show; "empty" stands for a text with nothing readable in it.
[[nodiscard]] inline std::string case_name(std::size_t index, std::string_view text) {
  constexpr std::size_t kMaxLength = 60;
  std::string readable;
  for (const unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      readable += static_cast<char>(c);
    } else if (!readable.empty() && readable.back() != '_') {
      readable += '_';
    }
    if (readable.size() >= kMaxLength) break;
  }
  while (!readable.empty() && readable.back() == '_') readable.pop_back();
  return std::to_string(index) + "_" + (readable.empty() ? "empty" : readable);
}

}  // namespace qm::testing
