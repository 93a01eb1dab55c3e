// The update service's JSON release description, read and checked.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/command/result.h"
#include "core/manifest/semver.h"

namespace qm {

/// Where one platform's installer is and its minisign signature.
struct ReleasePlatform {
  std::string url;
  std::string signature;
};

/// A valid release description.
struct ReleaseDescription {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  ///< RFC 3339 text, as the service sent it
  /// With a `platforms` object: its entries. Without: nullopt, and `url`/`signature` hold the top-level pair.
  std::optional<std::map<std::string, ReleasePlatform, std::less<>>> platforms;
  ReleasePlatform everywhere;
};

/// Whether `text` is an RFC 3339 date-time ("2024-05-01T12:00:00Z", "2024-05-01T12:00:00.5+02:00");
/// fails with the reason it is not.
[[nodiscard]] Result<void> check_rfc3339(std::string_view text);

/// Reads a release description from the service's JSON.
[[nodiscard]] Result<ReleaseDescription> read_release_description(const nlohmann::json& json);

}  // namespace qm
