// What the backend reports about its windows and monitors, for the read-only window queries.
#pragma once

#include <optional>
#include <string>

namespace qm {

/// A position in physical pixels.
struct PixelPoint {
  int x = 0;
  int y = 0;
};

/// A size in physical pixels.
struct PixelSize {
  int width = 0;
  int height = 0;
};

/// One monitor: its area and the part of it that windows may use, in physical pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  PixelPoint position;
  PixelSize size;
  PixelPoint work_area_position;
  PixelSize work_area_size;
  double scale_factor = 1.0;
};

/// Light or dark appearance, when the desktop names one.
enum class WindowTheme { Light, Dark };

/// A snapshot of one window's state. "Inner" is the content area, "outer" includes the frame.
struct WindowInfo {
  std::string label;
  std::string title;
  double scale_factor = 1.0;
  PixelPoint inner_position;
  PixelPoint outer_position;
  PixelSize inner_size;
  PixelSize outer_size;
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;
  bool always_on_top = false;
  std::optional<WindowTheme> theme;
  std::optional<MonitorInfo> monitor;  ///< the monitor the window is on
};

}  // namespace qm
