// The one naming scheme for commands that travel over the bridge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// Prefix that marks a plug-in command; host commands carry their plain name.
inline constexpr std::string_view kPluginCommandPrefix = "plugin:";

/// Full name of a plug-in command as the page sends it: "plugin:<plugin>|<command>".
[[nodiscard]] inline std::string plugin_command_name(std::string_view plugin, std::string_view command) {
  std::string name(kPluginCommandPrefix);
  name.append(plugin).append("|").append(command);
  return name;
}

/// The two halves of a plug-in command name.
struct PluginCommandName {
  std::string_view plugin;
  std::string_view command;
};

/// Splits "plugin:<plugin>|<command>"; nullopt for host command names and malformed names.
[[nodiscard]] inline std::optional<PluginCommandName> parse_plugin_command_name(std::string_view full) {
  if (!full.starts_with(kPluginCommandPrefix)) return std::nullopt;
  full.remove_prefix(kPluginCommandPrefix.size());
  const auto bar = full.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == full.size()) return std::nullopt;
  return PluginCommandName{full.substr(0, bar), full.substr(bar + 1)};
}

}  // namespace qm
