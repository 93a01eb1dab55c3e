// The host side of the page bridge: decodes a request, asks the permission table, routes it, encodes
// the answer.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/bridge/permissions.h"
#include "core/command/result.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// Answers a host (plain-named) command; returns false when the name is not one of its own.
/// `reply` may be kept and called later from any thread (asynchronous commands).
using HostCommandRouter =
    std::function<bool(std::string_view name, const nlohmann::json& args, const Reply& reply)>;

/// Routes page requests that the permission table admits to plug-in commands and host commands.
class Bridge {
 public:
  Bridge(const PluginHost& plugins, HostCommandRouter host_commands, PermissionTable permissions)
      : plugins_(plugins), host_commands_(std::move(host_commands)), permissions_(std::move(permissions)) {}

  /// Handles one raw request, the JSON text {"cmd": name, "args": {...}}; answers through `reply` exactly
  /// once.
  void handle(const RequestSender& sender, std::string_view message, Reply reply) const;

 private:
  const PluginHost& plugins_;
  HostCommandRouter host_commands_;
  PermissionTable permissions_;
};

/// The JSON text the page's bridge script unwraps: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
[[nodiscard]] std::string encode_reply(const CommandResult& result);

}  // namespace qm
