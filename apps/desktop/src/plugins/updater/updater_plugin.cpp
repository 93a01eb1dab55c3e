/*
 * Connects the updater's commands to the plug-in host. The commands object needs the manifest, so
 * it is created at set-up and placed in a shared slot that every handler reads when called. Until
 * then the slot is empty and commands answer with an error.
 */
#include "plugins/updater/updater_plugin.h"

#include <memory>

#include "core/manifest/manifest.h"
#include "plugins/updater/updater_commands.h"

namespace qm {

Plugin make_updater_plugin(WorkerPool& pool, const std::shared_ptr<ResourceOwners>& resources) {
  auto commands = resource_owner_slot<UpdaterCommands>(resources);
  Plugin plugin("updater");
  // `pool` is captured by reference and must outlive the plug-in.
  plugin.on_setup([commands, &pool](const AppManifest& manifest) {
    UpdateCheckConfig config;
    config.endpoints = manifest.updater.endpoints;
    config.pubkey = manifest.updater.pubkey;
    config.ca_file = manifest.updater.ca_file;
    config.current_version = manifest.version;
    config.arch = std::string(build_architecture());
    // One environment lookup serves both the bundle type and the installer, so the two are decided
    // from the same source.
    const auto env = process_environment();
    config.bundle_type = detect_bundle_type(env);
    *commands = std::make_shared<UpdaterCommands>(std::move(config), pool, platform_update_installer(env));
  });
  // A page that loads again starts with no found update; what the one before kept is released.
  plugin.on_page_load([commands](std::string_view) {
    if (auto c = *commands) c->close_all();
  });
  // Wraps a handler with the check for an empty slot, so each command below states just its call.
  auto with = [commands](auto body) {
    return [commands, body](const nlohmann::json& args, Reply reply) {
      // Copying the shared pointer keeps the object alive through the call, even if the slot is
      // changed meanwhile.
      auto c = *commands;
      if (!c) {
        reply(CommandResult::error("the updater is not set up"));
        return;
      }
      body(*c, args, std::move(reply));
    };
  };
  plugin.command(
      "check", with([](UpdaterCommands& c, const nlohmann::json& a, Reply r) { c.check(a, std::move(r)); }));
  plugin.command("download", with([](UpdaterCommands& c, const nlohmann::json& a, Reply r) {
                   c.download(a, std::move(r));
                 }));
  plugin.command("install", with([](UpdaterCommands& c, const nlohmann::json& a, Reply r) {
                   c.install(a, std::move(r));
                 }));
  plugin.command("download_and_install", with([](UpdaterCommands& c, const nlohmann::json& a, Reply r) {
                   c.download_and_install(a, std::move(r));
                 }));
  return plugin;
}

}  // namespace qm
