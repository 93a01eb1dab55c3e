/*
 * Keeps the page's event listeners and calls them back when an event is emitted. `listen` stores a
 * callback id under a fresh event id, and `unlisten` removes it. Both emit commands go through
 * `deliver`, which asks Listeners for the matching entries and runs each one's callback in the
 * main window. The handlers share one Listeners object, whose mutex guards its list and counter.
 * Loading the main window's page empties the list.
 */
#include "plugins/event/event_plugin.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/bridge/origin.h"
#include "core/command/arguments.h"

namespace qm {
namespace {

using nlohmann::json;

/// A window label a listener or an emit names; empty for any window.
std::string target_label(const json& args) {
  // A plain string is taken as the label itself. An object without a kind counts as "Any"; with
  // any other kind it must carry a label. An empty result means any window, both for a listener
  // and for an emit.
  const json* target = find_arg(args, "target");
  if (target == nullptr) return {};
  if (target->is_string()) return target->get<std::string>();
  if (!target->is_object()) bad_arg("target", "a window label or {kind, label}");
  const std::string kind = optional_text_arg(*target, "kind").value_or("Any");
  if (kind == "Any") return {};
  return text_arg(*target, "label");
}

std::string event_arg(const json& args) {
  std::string name = text_arg(args, "event");
  if (!is_valid_event_name(name))
    throw ArgumentError("invalid event name " + name +
                        ": use letters, digits and the characters -, /, : and _ only");
  return name;
}

std::uint64_t id_arg(const json& args, const char* key) {
  return static_cast<std::uint64_t>(integer_arg(args, key, "a callback or event id", 0));
}

// `id` is handed out by Listeners and used for unlisten, while `handler` is the callback id the
// page supplied.
struct Listener {
  std::string event;
  std::string target;  // empty: any window
  std::uint64_t id;
  std::uint64_t handler;
};

class Listeners {
 public:
  std::uint64_t add(std::string event, std::string target, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    listeners_.push_back({std::move(event), std::move(target), id, handler});
    return id;
  }
  void remove(const std::string& event, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // Both id and event must match. An unknown pair removes nothing and is no error.
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    // next_id_ is not reset, so an id kept from the page before cannot remove a listener of the
    // new one.
    listeners_.clear();
  }
  /// Listeners of `event` reached by an emit to `target` (empty: everyone).
  std::vector<Listener> reached(const std::string& event, const std::string& target) const {
    std::lock_guard lock(mutex_);
    std::vector<Listener> out;
    for (const auto& l : listeners_) {
      // An empty target on either side matches. With listeners for "", "main" and "other", an emit
      // to "main" reaches the first two and an emit to "" reaches all three.
      if (l.event == event && (target.empty() || l.target.empty() || l.target == target)) out.push_back(l);
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Plugin make_event_plugin(DesktopServices& services) {
  auto listeners = std::make_shared<Listeners>();
  auto deliver = [&services, listeners](const json& args, const std::string& target) -> json {
    const std::string event = event_arg(args);
    const json* payload = find_arg(args, "payload");
    // `reached` returns copies and has released the lock by now, so a callback that leads to
    // listen or unlisten cannot block on the mutex or disturb this loop.
    for (const auto& l : listeners->reached(event, target)) {
      // Callbacks run in the main window whatever the target says: a target selects listeners, not
      // the window. A missing payload is sent as null.
      services.run_page_callback(kMainWindow, l.handler,
                                 {{"event", event}, {"id", l.id}, {"payload", payload ? *payload : json()}});
    }
    return nullptr;
  };

  Plugin plugin("event");
  plugin.on_page_load([listeners](std::string_view window) {
    if (window == kMainWindow) listeners->clear();
  });
  plugin.sync_command("listen", answering([listeners](const json& args) -> json {
                        std::string event = event_arg(args);
                        const std::uint64_t handler = id_arg(args, "handler");
                        return listeners->add(std::move(event), target_label(args), handler);
                      }));
  plugin.sync_command("unlisten", answering([listeners](const json& args) -> json {
                        listeners->remove(event_arg(args), id_arg(args, "eventId"));
                        return nullptr;
                      }));
  // A "target" in the arguments is ignored here, since the empty label reaches every listener of
  // the event.
  plugin.sync_command("emit", answering([deliver](const json& args) { return deliver(args, {}); }));
  plugin.sync_command("emit_to", answering([deliver](const json& args) {
                        // Checked first because target_label reads a missing target as any window,
                        // which would turn emit_to into a plain emit.
                        if (find_arg(args, "target") == nullptr)
                          bad_arg("target", "a window label or {kind, label}");
                        return deliver(args, target_label(args));
                      }));
  return plugin;
}

}  // namespace qm
