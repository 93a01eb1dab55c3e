#include "core/bridge/bridge.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "core/command/json_nesting.h"
#include "core/command/messages.h"
#include "core/command/names.h"

namespace qm {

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
  if (!json_nesting_within(message)) {
    reply(fail("invalid bridge request: nested deeper than " + std::to_string(kMaxJsonNesting) + " levels"));
    return;
  }
  const auto request = nlohmann::json::parse(message, nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    reply(fail("invalid bridge request: expected {\"cmd\": text, \"args\": object}"));
    return;
  }
  const std::string name = request["cmd"].get<std::string>();
  nlohmann::json args = request.value("args", nlohmann::json::object());
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) {
    reply(fail("invalid arguments for " + name + ": expected an object"));
    return;
  }

  if (auto permitted = permissions_.check(sender, name); !permitted.is_ok()) {
    reply(fail(permitted.error_message()));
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
      const CommandHandler* handler = plugins_.find(name);
      if (handler == nullptr) {
        once(fail(command_not_found(name)));
        return;
      }
      (*handler)(args, once);
      return;
    }
    if (!host_commands_ || !host_commands_(name, args, once)) once(fail(command_not_found(name)));
  } catch (const std::exception& e) {
    once(fail(e.what()));
  }
}

}  // namespace qm
