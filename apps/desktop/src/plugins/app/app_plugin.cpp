/*
 * Answers questions about the running application from facts gathered once at set-up. The set-up
 * handler and the command handlers share one Facts object: set-up fills it from the manifest and
 * the environment, and the commands read it when called. A command that ran before set-up would
 * answer empty text.
 */
#include "plugins/app/app_plugin.h"

#include <memory>

#include "core/command/messages.h"
#include "core/manifest/manifest.h"

namespace qm {

Plugin make_app_plugin(EnvLookup env) {
  struct Facts {
    std::string name, version, identifier, bundle_type;
  };
  // Shared ownership keeps the facts alive for as long as a handler holds them, after this
  // function has returned.
  auto facts = std::make_shared<Facts>();
  Plugin plugin("app");
  plugin.on_setup([facts, env = std::move(env)](const AppManifest& manifest) {
    *facts = {manifest.product_name, manifest.version, manifest.identifier, detect_bundle_type(env)};
  });
  plugin.sync_command("name", [facts](const nlohmann::json&) { return CommandResult::ok(facts->name); });
  plugin.sync_command("version",
                      [facts](const nlohmann::json&) { return CommandResult::ok(facts->version); });
  plugin.sync_command("framework_version",
                      [facts](const nlohmann::json&) { return CommandResult::ok(facts->version); });
  plugin.sync_command("identifier",
                      [facts](const nlohmann::json&) { return CommandResult::ok(facts->identifier); });
  plugin.sync_command("bundle_type",
                      [facts](const nlohmann::json&) { return CommandResult::ok(facts->bundle_type); });
  for (const char* command : {"register_listener", "remove_listener"}) {
    // Capturing the bare pointer is enough, because it points to a string literal, which lives as
    // long as the program.
    plugin.sync_command(command, [command](const nlohmann::json&) {
      return CommandResult::error(not_supported_on_this_platform("app", command));
    });
  }
  return plugin;
}

}  // namespace qm
