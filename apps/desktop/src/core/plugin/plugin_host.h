// Plug-ins: named groups of commands plus the scripts they inject into every page load.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/command/result.h"

namespace qm {

struct AppManifest;

/// Answers a command exactly once. May be called from any thread; the backend moves it to the UI thread.
using Reply = std::function<void(CommandResult)>;

/// Body of an asynchronous command: reads its arguments and answers through `reply`, now or later.
using CommandHandler = std::function<void(const nlohmann::json& args, Reply reply)>;

/// Body of a command that answers at once.
using SyncCommandHandler = std::function<CommandResult(const nlohmann::json& args)>;

/// One plug-in: its name (the middle of "plugin:<name>|<command>"), commands and start-up scripts.
class Plugin {
 public:
  explicit Plugin(std::string name) : name_(std::move(name)) {}

  /// Adds a command that answers through a reply; adding a command is this one call.
  Plugin& command(std::string name, CommandHandler handler);
  /// Adds a command that answers at once.
  Plugin& sync_command(std::string name, SyncCommandHandler handler);
  /// Adds a script injected into the top frame of every page load, after the bridge.
  Plugin& startup_script(std::string source);
  /// Adds a step run once with the manifest before any window exists.
  Plugin& on_setup(std::function<void(const AppManifest&)> setup);
  /// Adds a step run on the UI thread each time a window starts showing a new page.
  Plugin& on_page_load(std::function<void(std::string_view window)> step);

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const CommandHandler* find(std::string_view command) const;
  [[nodiscard]] const std::vector<std::string>& startup_scripts() const { return scripts_; }

 private:
  friend class PluginHost;
  std::string name_;
  std::vector<std::pair<std::string, CommandHandler>> commands_;
  std::vector<std::string> scripts_;
  std::vector<std::function<void(const AppManifest&)>> setups_;
  std::vector<std::function<void(std::string_view)>> page_loads_;
};

/// The registered plug-ins, kept and initialised in the order of registration.
class PluginHost {
 public:
  /// Registers a plug-in; a second plug-in of the same name is a programming error and throws.
  void add(Plugin plugin);
  /// Runs every plug-in's set-up steps in registration order.
  void setup(const AppManifest& manifest) const;
  /// Tells every plug-in, in registration order, that `window` starts showing a new page.
  void page_loaded(std::string_view window) const;

  /// The handler of a full command name "plugin:<plugin>|<command>", or null.
  [[nodiscard]] const CommandHandler* find(std::string_view full_name) const;
  /// Every plug-in's start-up scripts in registration order.
  [[nodiscard]] std::vector<std::string> startup_scripts() const;
  [[nodiscard]] const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  std::vector<Plugin> plugins_;
};

}  // namespace qm
