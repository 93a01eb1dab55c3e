/*
 * Builds placeholder plug-ins from a static table: every listed command is registered with a
 * handler that ignores its arguments and returns a fixed error. Supporting another missing command
 * takes only a new table entry.
 */
#include "plugins/unavailable/unavailable_plugins.h"

#include <initializer_list>
#include <string>

#include "core/command/messages.h"
#include "core/command/names.h"

namespace qm {
namespace {

// The lists do not own their elements; they refer to arrays that live as long as the static table
// below. A Group built inside a function would lose them when its scope ends.
struct Group {
  const char* plugin;
  const char* missing;  ///< what this host does not have
  std::initializer_list<const char*> commands;
  std::initializer_list<const char*> macos_only;
};

const Group kGroups[] = {
    {"menu",
     "native menus",
     {"new",         "append",   "prepend",    "insert",         "remove",          "remove_at",
      "items",       "get",      "popup",      "create_default", "set_as_app_menu", "set_as_window_menu",
      "text",        "set_text", "is_enabled", "set_enabled",    "set_accelerator", "is_checked",
      "set_checked", "set_icon"},
     {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}},
    {"tray",
     "tray icon",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
      "set_temp_dir_path", "set_show_menu_on_left_click"},
     {"set_icon_as_template"}},
    {"image", "native images", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
};

}  // namespace

std::vector<Plugin> make_unavailable_plugins() {
  std::vector<Plugin> plugins;
  for (const auto& group : kGroups) {
    Plugin plugin(group.plugin);
    for (const char* command : group.commands) {
      // The text is built once, at registration, and captured by value because the handler
      // outlives this loop. For the tray group it ends in "is not available: this host has no tray
      // icon".
      const std::string error =
          plugin_command_name(group.plugin, command) + " is not available: this host has no " + group.missing;
      plugin.sync_command(command, [error](const nlohmann::json&) { return CommandResult::error(error); });
    }
    for (const char* command : group.macos_only) {
      // These get the platform's own message instead, since `missing` would give the wrong reason.
      const std::string error = not_supported_on_this_platform(group.plugin, command);
      plugin.sync_command(command, [error](const nlohmann::json&) { return CommandResult::error(error); });
    }
    plugins.push_back(std::move(plugin));
  }
  return plugins;
}

}  // namespace qm
