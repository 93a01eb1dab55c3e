// The host side of the page bridge: decodes a request, checks who sent it, routes it, encodes the answer.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/command.h"
#include "core/plugin_host.h"

namespace qm {

/// Answers a host (plain-named) command; returns false when the name is not one of its own.
/// `reply` may be kept and called later from any thread (asynchronous commands).
using HostCommandRouter =
    std::function<bool(std::string_view name, const nlohmann::json& args, const Reply& reply)>;

/// Where a bridge request came from, as the backend saw it (never as the page claims it).
struct RequestSender {
  std::string window;  ///< label of the window whose view sent it
  std::string origin;  ///< origin of the page loaded in that view's top frame
};

/// The permission check for plug-in commands: (window label, origin, full command name) → allowed.
using PermissionCheck = std::function<bool(std::string_view, std::string_view, std::string_view)>;

/// Routes page requests to plug-in commands (through the permission check) and host commands.
class Bridge {
 public:
  Bridge(const PluginHost& plugins, HostCommandRouter host_commands, PermissionCheck permitted = allowed)
      : plugins_(plugins), host_commands_(std::move(host_commands)), permitted_(std::move(permitted)) {}

  /// Handles one raw request, the JSON text {"cmd": name, "args": {...}}; answers through `reply` exactly
  /// once.
  void handle(const RequestSender& sender, std::string_view message, Reply reply) const;

 private:
  const PluginHost& plugins_;
  HostCommandRouter host_commands_;
  PermissionCheck permitted_;
};

/// The JSON text the page's bridge script unwraps: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
[[nodiscard]] std::string encode_reply(const CommandResult& result);

/// Error text for a name that nothing answers.
[[nodiscard]] std::string command_not_found(std::string_view name);
/// Error text for a command the sender may not call.
[[nodiscard]] std::string command_not_allowed(std::string_view name);

}  // namespace qm
