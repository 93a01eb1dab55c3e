// Reading a GTK window's and the display's state for the window queries.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "core/backend/window_info.h"
#include "core/manifest/manifest.h"

namespace qm::gtk {

/// A snapshot of `window`, in physical pixels; `config` says what GTK cannot (maximizable, minimizable).
[[nodiscard]] WindowInfo read_window_info(GtkWindow* window, const WindowConfig& config);

/// Every monitor of the default display.
[[nodiscard]] std::vector<MonitorInfo> read_monitors();

/// The display's primary monitor, if it names one.
[[nodiscard]] std::optional<MonitorInfo> read_primary_monitor();

/// The pointer's position on the screen, in physical pixels.
[[nodiscard]] std::optional<PixelPoint> read_cursor_position();

}  // namespace qm::gtk
