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

/// Runs a task on the thread that delivers requests (the UI thread), from any thread.
using ToRequestThread = std::function<void(std::function<void()> task)>;

/// Requests longer than this are read on a worker, so that the window goes on drawing and answering
/// meanwhile: reading 50 MB of JSON takes a second or more.
inline constexpr std::size_t kReadOnWorkerBytes = std::size_t{4} << 20;

/// Longest request the bridge reads at all.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{256} << 20;

/// Routes page requests that the permission table admits to plug-in commands and host commands.
class Bridge {
 public:
  /// `to_request_thread` brings a request read on a worker back to be routed; without it every
  /// request is read where it arrives.
  Bridge(const PluginHost& plugins, HostCommandRouter host_commands, PermissionTable permissions,
         ToRequestThread to_request_thread = {})
      : plugins_(plugins),
        host_commands_(std::move(host_commands)),
        permissions_(std::move(permissions)),
        to_request_thread_(std::move(to_request_thread)) {}

  /// Handles one raw request, the JSON text {"cmd": name, "args": {...}}; answers through `reply` exactly
  /// once. A long one is read on a worker and routed afterwards on this thread.
  void handle(const RequestSender& sender, std::string_view message, Reply reply) const;

 private:
  struct Request {
    std::string name;
    nlohmann::json args;
  };
  [[nodiscard]] static Result<Request> read(std::string_view message);
  void route(const RequestSender& sender, Result<Request> request, Reply reply) const;

  const PluginHost& plugins_;
  HostCommandRouter host_commands_;
  PermissionTable permissions_;
  ToRequestThread to_request_thread_;
};

/// The JSON text the page's bridge script unwraps: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
[[nodiscard]] std::string encode_reply(const CommandResult& result);

}  // namespace qm
