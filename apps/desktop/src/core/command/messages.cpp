/*
 * Builds the shared error texts by joining fixed wording with the caller's values, which appear
 * exactly as given.
 */
#include "core/command/messages.h"

#include "core/command/names.h"

namespace qm {

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

std::string invalid_argument(std::string_view key, std::string_view expected) {
  return "invalid args `" + std::string(key) + "`: expected " + std::string(expected);
}

std::string invalid_resource_id(std::uint64_t rid) {
  return "resource id " + std::to_string(rid) + " is invalid";
}

// Reuses plugin_command_name so the text shows the name as the page sent it: "plugin:dialog|open
// is not supported on Linux".
std::string not_supported_on_this_platform(std::string_view plugin, std::string_view command) {
  return plugin_command_name(plugin, command) + " is not supported on Linux";
}

}  // namespace qm
