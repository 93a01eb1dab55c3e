// The host's error texts that more than one part sends, in one style: what failed, then the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

/// "Command <name> not found": nothing answers that name.
[[nodiscard]] std::string command_not_found(std::string_view name);

/// "Command <name> not allowed by ACL": the permission table refuses the sender.
[[nodiscard]] std::string command_not_allowed(std::string_view name);

/// "invalid args `<key>`: expected <what>": a missing argument or one of the wrong type.
[[nodiscard]] std::string invalid_argument(std::string_view key, std::string_view expected);

/// "resource id <rid> is invalid": nothing is open under that id.
[[nodiscard]] std::string invalid_resource_id(std::uint64_t rid);

/// "<full name> is not supported on Linux": a granted command that this platform cannot offer.
[[nodiscard]] std::string not_supported_on_this_platform(std::string_view plugin, std::string_view command);

}  // namespace qm
