/*
 * Answers window and webview queries from the desktop services as JSON. Simple queries come from a
 * table: each fetches a fresh snapshot of the named window and converts one part of it. The others
 * are registered singly, because they concern monitors, the pointer or the list of windows, or
 * change a window. Failures such as a window that is not open are thrown from inside the functions
 * wrapped by `answering`. The services are captured by reference and must outlive both plug-ins.
 */
#include "plugins/window/window_plugin.h"

#include <string>

#include "core/bridge/origin.h"
#include "core/command/arguments.h"

namespace qm {
namespace {

using nlohmann::json;

// A braced list whose items are all pairs starting with a string becomes a JSON object, not an
// array.
json point_json(PixelPoint p) { return {{"x", p.x}, {"y", p.y}}; }
json size_json(PixelSize s) { return {{"width", s.width}, {"height", s.height}}; }

json optional_monitor(const std::optional<MonitorInfo>& monitor) {
  return monitor ? monitor_json(*monitor) : json(nullptr);
}

// The right and bottom edges are excluded, so neighbouring monitors do not share a point. With two
// 1920 wide monitors side by side at x 0 and 1920, x 1919 is on the first and x 1920 on the
// second.
bool contains(const MonitorInfo& m, double x, double y) {
  return x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width &&
         y < m.position.y + m.size.height;
}

/// The window the command names ({label?}, "main" by default); fails when it is not open.
WindowInfo target_window(const DesktopServices& services, const json& args) {
  // A missing label selects the main window; a label that is given but unknown does not fall back
  // to it and fails below.
  const std::string label = optional_text_arg(args, "label").value_or(std::string(kMainWindow));
  auto info = services.window_info(label);
  if (!info) throw std::runtime_error("window not found: " + label);
  return std::move(*info);
}

using WindowQuery = json (*)(const WindowInfo&);

// Pairs a command name with a plain function pointer. The table's lambdas capture nothing, so they
// convert to that pointer and the table can be constexpr. Each must return exactly `json`, which
// is why those yielding a bool, number or text spell out the return type.
struct NamedQuery {
  const char* command;
  WindowQuery answer;
};

// Every query that reads one window's snapshot.
constexpr NamedQuery kWindowQueries[] = {
    {"scale_factor", [](const WindowInfo& w) -> json { return w.scale_factor; }},
    {"inner_position", [](const WindowInfo& w) { return point_json(w.inner_position); }},
    {"outer_position", [](const WindowInfo& w) { return point_json(w.outer_position); }},
    {"inner_size", [](const WindowInfo& w) { return size_json(w.inner_size); }},
    {"outer_size", [](const WindowInfo& w) { return size_json(w.outer_size); }},
    {"is_fullscreen", [](const WindowInfo& w) -> json { return w.fullscreen; }},
    {"is_minimized", [](const WindowInfo& w) -> json { return w.minimized; }},
    {"is_maximized", [](const WindowInfo& w) -> json { return w.maximized; }},
    {"is_focused", [](const WindowInfo& w) -> json { return w.focused; }},
    {"is_decorated", [](const WindowInfo& w) -> json { return w.decorated; }},
    {"is_resizable", [](const WindowInfo& w) -> json { return w.resizable; }},
    {"is_maximizable", [](const WindowInfo& w) -> json { return w.maximizable; }},
    {"is_minimizable", [](const WindowInfo& w) -> json { return w.minimizable; }},
    {"is_closable", [](const WindowInfo& w) -> json { return w.closable; }},
    {"is_visible", [](const WindowInfo& w) -> json { return w.visible; }},
    {"is_enabled", [](const WindowInfo& w) -> json { return w.enabled; }},
    {"is_always_on_top", [](const WindowInfo& w) -> json { return w.always_on_top; }},
    {"title", [](const WindowInfo& w) -> json { return w.title; }},
    {"current_monitor", [](const WindowInfo& w) { return optional_monitor(w.monitor); }},
    {"theme",
     [](const WindowInfo& w) -> json {
       // An unknown theme is answered as null, so the page can tell it from light.
       if (!w.theme) return nullptr;
       return *w.theme == WindowTheme::Dark ? "dark" : "light";
     }},
};

}  // namespace

// A monitor without a name keeps the `name` key with null, so the object has the same keys for
// every monitor. The work area is nested with its own position and size, in the same shapes as the
// outer ones.
json monitor_json(const MonitorInfo& m) {
  return {
      {"name", m.name ? json(*m.name) : json(nullptr)},
      {"position", point_json(m.position)},
      {"size", size_json(m.size)},
      {"workArea", {{"position", point_json(m.work_area_position)}, {"size", size_json(m.work_area_size)}}},
      {"scaleFactor", m.scale_factor}};
}

Plugin make_window_plugin(DesktopServices& services) {
  Plugin plugin("window");
  for (const auto& query : kWindowQueries) {
    // `answer` is copied out of the table entry, while `services` is a reference. The window is
    // looked up on each call, so a reply reflects its state at that moment.
    plugin.sync_command(query.command, answering([&services, answer = query.answer](const json& args) {
                          return answer(target_window(services, args));
                        }));
  }
  plugin.sync_command("get_all_windows",
                      answering([&services](const json&) -> json { return services.window_labels(); }));
  plugin.sync_command("primary_monitor", answering([&services](const json&) {
                        return optional_monitor(services.primary_monitor());
                      }));
  // Starting from an explicit array makes the answer [] when there are no monitors; a default json
  // value would be null.
  plugin.sync_command("available_monitors", answering([&services](const json&) {
                        json all = json::array();
                        for (const auto& m : services.monitors()) all.push_back(monitor_json(m));
                        return all;
                      }));
  plugin.sync_command("monitor_from_point", answering([&services](const json& args) -> json {
                        // Both coordinates are read before the monitors are listed, so a bad
                        // argument fails whatever monitors exist.
                        const double x = number_arg(args, "x");
                        const double y = number_arg(args, "y");
                        for (const auto& m : services.monitors()) {
                          // Where monitors overlap, as when mirrored, the first in the services'
                          // order is answered. A point outside all of them gives null, not an
                          // error.
                          if (contains(m, x, y)) return monitor_json(m);
                        }
                        return nullptr;
                      }));
  plugin.sync_command("cursor_position", answering([&services](const json&) {
                        const auto at = services.cursor_position();
                        // An unknown pointer position is an error here, unlike a missing monitor,
                        // which is answered as null.
                        if (!at) throw std::runtime_error("the pointer's position cannot be told");
                        return point_json(*at);
                      }));
  plugin.sync_command("internal_toggle_maximize", answering([&services](const json& args) -> json {
                        const WindowInfo window = target_window(services, args);
                        // A window that may not be maximized is left alone and the command still
                        // succeeds, so the caller sees no difference from a toggle.
                        if (!window.maximizable) return nullptr;
                        // The window can close between the snapshot and this call, so a refusal is
                        // reported with the same text as a failed lookup.
                        if (!services.toggle_maximize(window.label))
                          throw std::runtime_error("window not found: " + window.label);
                        return nullptr;
                      }));
  return plugin;
}

Plugin make_webview_plugin(DesktopServices& services) {
  Plugin plugin("webview");
  // Each window is listed as holding one webview that carries the window's own label, so the two
  // labels in an entry are equal.
  plugin.sync_command("get_all_webviews", answering([&services](const json&) {
                        json all = json::array();
                        for (const auto& label : services.window_labels())
                          all.push_back({{"label", label}, {"windowLabel", label}});
                        return all;
                      }));
  plugin.sync_command("webview_position", answering([&services](const json& args) -> json {
                        (void)target_window(services, args);
                        // The answer is a default point for whichever window was named. The lookup
                        // before it matters for its failure alone: without it, a label of a closed
                        // window would get a position.
                        return point_json({});
                      }));
  plugin.sync_command("webview_size", answering([&services](const json& args) {
                        // The webview's size is taken from the window's inner size, so it equals
                        // the `inner_size` answer for the same window.
                        return size_json(target_window(services, args).inner_size);
                      }));
  // Registered without `answering`, since it builds its own result and cannot throw for a missing
  // window. The arguments are ignored, and the reply is this error every time.
  plugin.sync_command("internal_toggle_devtools", [](const json&) {
    return CommandResult::error(
        "plugin:webview|internal_toggle_devtools is not available: "
        "developer tools are off in this build");
  });
  return plugin;
}

}  // namespace qm
