/*
 * Takes a page request from raw text to an answer in three stages: handle picks the thread, read
 * parses and checks the shape, route asks the permission table and calls the handler. Requests up
 * to the worker limit pass through all three on the calling thread; longer ones are read on a
 * worker and posted back for routing. Read errors travel inside the Result, so route answers them
 * for both paths. The queued tasks capture this, so the Bridge must outlive them.
 */
#include "core/bridge/bridge.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "core/command/json_nesting.h"
#include "core/command/messages.h"
#include "core/command/names.h"
#include "core/plugin/worker_pool.h"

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

Result<Bridge::Request> Bridge::read(std::string_view message) {
  // Measured on the raw text, so a message nested too deeply is refused before a JSON tree is
  // built.
  if (!json_nesting_within(message))
    return fail("invalid bridge request: nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
  auto request = nlohmann::json::parse(message, nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
    return fail("invalid bridge request: expected {\"cmd\": text, \"args\": object}");
  Request read{request["cmd"].get<std::string>(), nlohmann::json::object()};
  // Missing and null args both keep the empty object; real ones are moved, as copying a tree of
  // many megabytes would be costly.
  if (auto args = request.find("args"); args != request.end() && !args->is_null())
    read.args = std::move(*args);
  if (!read.args.is_object()) return fail("invalid arguments for " + read.name + ": expected an object");
  return read;
}

void Bridge::handle(const RequestSender& sender, std::string_view message, Reply reply) const {
  if (message.size() > kMaxRequestBytes) {
    reply(fail("invalid bridge request: " + std::to_string(message.size() >> 20) + " MiB is more than the " +
               std::to_string(kMaxRequestBytes >> 20) + " MiB one request may carry"));
    return;
  }
  // A request of exactly 4 MiB (4,194,304 bytes) is still read here; one byte more goes to a
  // worker if there is a way back.
  if (message.size() <= kReadOnWorkerBytes || !to_request_thread_) {
    route(sender, read(message), std::move(reply));
    return;
  }
  // The text is copied because the view may not outlive this call.
  WorkerPool::shared().submit([this, sender, text = std::string(message), reply = std::move(reply)] {
    // Shared because std::function needs a copyable task; the parsed request itself is moved out
    // once, when routed.
    auto request = std::make_shared<Result<Request>>(read(text));
    to_request_thread_([this, sender, request, reply] { route(sender, std::move(*request), reply); });
  });
}

void Bridge::route(const RequestSender& sender, Result<Request> request, Reply reply) const {
  if (!request.is_ok()) {
    reply(fail(request.error_message()));
    return;
  }
  const std::string& name = request.value().name;
  const nlohmann::json& args = request.value().args;

  // Comes before the split below, so host commands need permission as well as plug-in commands.
  if (auto permitted = permissions_.check(sender, name); !permitted.is_ok()) {
    reply(fail(permitted.error_message()));
    return;
  }

  // A handler that throws still answers exactly once.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // Copies of this reply share one flag, so the first answer wins even when two threads race or a
  // handler throws after answering.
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
