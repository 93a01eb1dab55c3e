// Semantic versions (major.minor.patch, pre-release, build) as the updater compares them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// A parsed semantic version. Ordering is major, minor, patch, then pre-release
/// (a version without one is greater), then build metadata.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    ///< dot-separated pre-release identifiers
  std::vector<std::string> build;  ///< dot-separated build identifiers

  /// major.minor.patch, then "-" and the pre-release and "+" and the build when present.
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const SemVer&, const SemVer&) = default;
  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
};

/// Parses a strict semantic version ("1.2.3", "1.2.3-beta.1+build.5"); no "v" prefix, no blanks.
/// Fails with the parser's message saying what was wrong.
[[nodiscard]] Result<SemVer> parse_semver(std::string_view text);

}  // namespace qm
