// The window and webview plug-ins: read-only queries answered from the backend's window state.
#pragma once

#include <nlohmann/json.hpp>

#include "core/backend/platform.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// A monitor as the page receives it: {name, position {x, y}, size {width, height},
/// workArea {position, size}, scaleFactor}.
[[nodiscard]] nlohmann::json monitor_json(const MonitorInfo& monitor);

/// The plug-in "window": the granted read-only queries (sizes, positions, states, title, monitors,
/// cursor, theme; each takes an optional `label`, "main" by default) and the maximize toggle. The
/// commands that change a window are not granted, so the permission table refuses them first.
[[nodiscard]] Plugin make_window_plugin(DesktopServices& services);

/// The plug-in "webview": the list of web views and each one's position and size (a view fills its
/// window's content area). Developer tools are off in this build, so toggling them answers an error.
[[nodiscard]] Plugin make_webview_plugin(DesktopServices& services);

}  // namespace qm
