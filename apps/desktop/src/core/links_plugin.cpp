/*
 * Builds the "links" plug-in, whose `open` command requires `path` to be text, matches it against
 * a pattern and only then calls the system's handler.
 */
#include "core/links_plugin.h"

#include <regex>

namespace qm {

bool is_openable_address(std::string_view address) {
  // Something must follow the first word character: `tel:12` passes, `tel:1` does not.
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address.begin(), address.end(), pattern);
}

Plugin make_links_plugin(DesktopServices& services, std::string startup_script) {
  Plugin plugin("links");
  plugin.startup_script(std::move(startup_script));
  // `services` is captured by reference, so it must outlive the plug-in.
  plugin.sync_command("open", [&services](const nlohmann::json& args) {
    const auto path = args.find("path");
    if (path == args.end() || !path->is_string())
      return CommandResult::error("invalid args `path` for command `open`: expected text");
    const auto address = path->get<std::string>();
    if (!is_openable_address(address)) return CommandResult::error("Not allowed to open path " + address);
    return services.open_with_system_handler(address);
  });
  return plugin;
}

}  // namespace qm
