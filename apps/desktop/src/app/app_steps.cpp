/*
 * Supplies the steps that the start-up sequence runs: plug-in registration, the host command
 * router and the manifest, with scripts and manifest both read from the compiled-in data.
 */
#include "app/app_steps.h"

#include <memory>
#include <stdexcept>

#include "app/plugin_table.h"
#include "core/bridge/dispatcher.h"
#include "core/page/compiled_data.h"

namespace qm {
namespace {

std::string compiled_script(std::string_view name) {
  for (const auto& script : generated::compiled_data().host_scripts) {
    if (script.name == name) return std::string(script.source);
  }
  // An unknown name throws, so registration stops instead of adding a plug-in with an empty
  // script.
  throw std::logic_error("no compiled host script " + std::string(name));
}

}  // namespace

StartupSteps app_startup_steps() {
  StartupSteps steps;
  steps.register_plugins = [](PluginHost& host, DesktopServices& services) {
    register_plugins(host, services, compiled_script);
  };
  steps.host_commands = [](const AppManifest& manifest) -> HostCommandRouter {
    // Held by shared pointer because std::function may copy its target: every copy of the router
    // then uses this one dispatcher, which lives as long as the last copy.
    auto dispatcher =
        std::make_shared<Dispatcher>(HostInfo{manifest.identifier, manifest.version}, WorkerPool::shared());
    return [dispatcher](std::string_view name, const nlohmann::json& args, const Reply& reply) {
      return dispatcher->dispatch(name, args, reply);
    };
  };
  steps.build_manifest = [] { return build_manifest(generated::compiled_data()); };
  return steps;
}

}  // namespace qm
