/*
 * Builds a plugin whose `open` command turns a page's text into an address the system handler may
 * open, passing on what `openable_address` returns rather than the raw text.
 */
#include "plugins/links/links_plugin.h"

#include <optional>
#include <string>

#include "core/command/arguments.h"
#include "core/page/openable_address.h"

namespace qm {

Plugin make_links_plugin(DesktopServices& services, std::string startup_script) {
  Plugin plugin("links");
  plugin.startup_script(std::move(startup_script));
  // The handler keeps a reference, so `services` must outlive the plugin.
  plugin.sync_command("open", [&services](const nlohmann::json& args) -> CommandResult {
    std::string address;
    try {
      address = text_arg(args, "path");
    } catch (const ArgumentError& e) {
      return fail(e.what());
    }
    // Measured first, so the refusal below never echoes an overlong address; one exactly at the
    // limit passes.
    if (address.size() > kMaxOpenableAddress) {
      return fail("Address too long to open (" + std::to_string(address.size()) + " characters, at most " +
                  std::to_string(kMaxOpenableAddress) + ")");
    }
    const std::optional<std::string> openable = openable_address(address);
    if (!openable) return fail("Not allowed to open path " + address);
    return services.open_with_system_handler(*openable);
  });
  return plugin;
}

}  // namespace qm
