/*
 * Decodes a page request, checks its sender and passes it to a plug-in handler or the host command
 * router. The name's form decides the route: one that parses as a plug-in command goes through the
 * permission check and the plug-in table, any other goes to the router. Handlers answer through a
 * one-shot wrapper around the reply, and encode_reply turns a result into the JSON text for the
 * page.
 */
#include "core/bridge.h"

#include <atomic>
#include <exception>
#include <memory>

#include "core/command_name.h"
#include "core/origin.h"

namespace qm {

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

std::string encode_reply(const CommandResult& result) {
  nlohmann::json out;
  if (result.is_ok()) {
    out = {{"ok", true}, {"value", result.value()}};
  } else {
    out = {{"ok", false}, {"error", result.error_message()}};
  }
  // Invalid UTF-8 from a command must not throw here: replace it.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Bridge::handle(const RequestSender& sender, std::string_view message, Reply reply) const {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next check.
  const auto request = nlohmann::json::parse(message, nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    reply(CommandResult::error("invalid bridge request: expected {\"cmd\": text, \"args\": object}"));
    return;
  }
  const std::string name = request["cmd"].get<std::string>();
  nlohmann::json args = request.value("args", nlohmann::json::object());
  // The default above covers only a missing key; an explicit null is turned into an empty object
  // here.
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) {
    reply(CommandResult::error("invalid arguments for " + name + ": expected an object"));
    return;
  }

  // Only the top frame of our own origin in the main window gets anything, host commands included.
  if (sender.window != "main" || sender.origin != kAppOrigin) {
    reply(CommandResult::error(command_not_allowed(name)));
    return;
  }

  // A handler that throws still answers exactly once.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [reply = std::move(reply), answered](CommandResult result) {
    if (answered->exchange(true)) return;
    reply(std::move(result));
  };

  try {
    if (parse_plugin_command_name(name)) {
      // Asked before the lookup, so a refused name gets the same error whether or not a handler
      // exists.
      if (!permitted_(sender.window, sender.origin, name)) {
        once(CommandResult::error(command_not_allowed(name)));
        return;
      }
      const CommandHandler* handler = plugins_.find(name);
      if (handler == nullptr) {
        once(CommandResult::error(command_not_found(name)));
        return;
      }
      (*handler)(args, once);
      return;
    }
    // A false return means that the router did not know the name, so the error is sent here.
    if (!host_commands_ || !host_commands_(name, args, once))
      once(CommandResult::error(command_not_found(name)));
  } catch (const std::exception& e) {
    once(CommandResult::error(e.what()));
  }
}

}  // namespace qm
