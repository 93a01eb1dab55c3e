/*
 * Collects plug-ins and routes full command names to their handlers. A `Plugin` is built by
 * chained calls that append commands, scripts and steps, then handed to the host with `add`. The
 * host runs the setup and page-load steps and collects the scripts plug-in by plug-in, in the
 * order they were added.
 */
#include "core/plugin/plugin_host.h"

#include <stdexcept>

#include "core/command/names.h"

namespace qm {

Plugin& Plugin::command(std::string name, CommandHandler handler) {
  commands_.emplace_back(std::move(name), std::move(handler));
  return *this;
}

Plugin& Plugin::sync_command(std::string name, SyncCommandHandler handler) {
  // Wraps the handler so that both kinds are stored and called alike; the reply is sent before the
  // call returns.
  return command(std::move(name),
                 [handler = std::move(handler)](const nlohmann::json& args, const Reply& reply) {
                   reply(handler(args));
                 });
}

Plugin& Plugin::startup_script(std::string source) {
  scripts_.push_back(std::move(source));
  return *this;
}

Plugin& Plugin::on_setup(std::function<void(const AppManifest&)> setup) {
  setups_.push_back(std::move(setup));
  return *this;
}

Plugin& Plugin::on_page_load(std::function<void(std::string_view window)> step) {
  page_loads_.push_back(std::move(step));
  return *this;
}

// The pointer leads to the stored handler, not to a copy, so it must not outlive the plug-in. If a
// name was registered twice, the first handler is found.
const CommandHandler* Plugin::find(std::string_view command) const {
  for (const auto& [name, handler] : commands_) {
    if (name == command) return &handler;
  }
  return nullptr;
}

void PluginHost::add(Plugin plugin) {
  for (const auto& existing : plugins_) {
    // `find` stops at the first plug-in with a matching name, so a second one of that name could
    // never be reached.
    if (existing.name() == plugin.name())
      throw std::logic_error("plug-in registered twice: " + plugin.name());
  }
  plugins_.push_back(std::move(plugin));
}

void PluginHost::setup(const AppManifest& manifest) const {
  for (const auto& plugin : plugins_) {
    // A step that throws ends the loop, and the plug-ins after it are not set up.
    for (const auto& step : plugin.setups_) step(manifest);
  }
}

void PluginHost::page_loaded(std::string_view window) const {
  for (const auto& plugin : plugins_) {
    for (const auto& step : plugin.page_loads_) step(window);
  }
}

const CommandHandler* PluginHost::find(std::string_view full_name) const {
  const auto parts = parse_plugin_command_name(full_name);
  // A name that does not parse gives nullptr, just like an unknown plug-in or command, so callers
  // cannot tell these cases apart.
  if (!parts) return nullptr;
  for (const auto& plugin : plugins_) {
    if (plugin.name() == parts->plugin) return plugin.find(parts->command);
  }
  return nullptr;
}

std::vector<std::string> PluginHost::startup_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& plugin : plugins_) {
    scripts.insert(scripts.end(), plugin.startup_scripts().begin(), plugin.startup_scripts().end());
  }
  return scripts;
}

}  // namespace qm
