/*
 * Takes snapshots of a window, the monitors and the pointer through GTK and GDK getters. GDK
 * answers in logical units, so coordinates and sizes pass through scaled or scaled_size before
 * they are stored. The window, monitor-list and primary-monitor queries all describe a monitor
 * through monitor_info, so its fields are filled alike in each. Nothing is cached: a result holds
 * only for the moment of the call.
 */
#include "platform/gtk/window_state.h"

#include <string_view>

#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {
namespace {

// GDK 3 scale factors are whole numbers, so no rounding arises: at scale 2 the point (100, 50)
// becomes (200, 100).
PixelPoint scaled(int x, int y, int scale) { return {x * scale, y * scale}; }
PixelSize scaled_size(int width, int height, int scale) { return {width * scale, height * scale}; }

MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  info.position = scaled(area.x, area.y, scale);
  info.size = scaled_size(area.width, area.height, scale);
  // Reuses area, so the full geometry must already be converted above before this call overwrites
  // it.
  gdk_monitor_get_workarea(monitor, &area);
  info.work_area_position = scaled(area.x, area.y, scale);
  info.work_area_size = scaled_size(area.width, area.height, scale);
  info.scale_factor = scale;
  if (const char* model = gdk_monitor_get_model(monitor); model != nullptr && model[0] != '\0')
    info.name = model;
  return info;
}

WindowTheme desktop_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  if (settings != nullptr)
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name,
                 nullptr);
  // g_object_get hands over a newly allocated string. The owner must outlive the view below, which
  // points into the same memory.
  const GCharPtr owned_name(theme_name);
  const std::string_view name = theme_name ? theme_name : "";
  // Either sign is enough: the preference flag, or a theme name such as "Adwaita-dark" or
  // "Adwaita:dark".
  const bool dark = prefer_dark || name.ends_with("-dark") || name.ends_with(":dark");
  return dark ? WindowTheme::Dark : WindowTheme::Light;
}

}  // namespace

WindowInfo read_window_info(GtkWindow* window, const WindowConfig& config) {
  WindowInfo info;
  info.label = config.label;
  const char* title = gtk_window_get_title(window);
  info.title = title ? title : "";
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  info.scale_factor = scale;
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  info.inner_size = scaled_size(width, height, scale);
  // Provisional value, kept when the early return below is taken; otherwise the frame extents
  // replace it.
  info.outer_size = info.inner_size;
  info.decorated = gtk_window_get_decorated(window);
  info.resizable = gtk_window_get_resizable(window);
  info.maximizable = info.resizable && config.maximizable;
  info.minimizable = config.minimizable;
  info.closable = gtk_window_get_deletable(window);
  info.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  info.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window));
  info.focused = gtk_window_is_active(window);
  info.theme = desktop_theme();

  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr) return info;  // not shown yet: no place on the screen
  const GdkWindowState state = gdk_window_get_state(gdk);
  info.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  info.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  info.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  info.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
  int x = 0, y = 0;
  // The origin locates the GDK window itself, while the frame extents below include the window
  // manager's decorations.
  gdk_window_get_origin(gdk, &x, &y);
  info.inner_position = scaled(x, y, scale);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  info.outer_position = scaled(frame.x, frame.y, scale);
  info.outer_size = scaled_size(frame.width, frame.height, scale);
  if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk))
    info.monitor = monitor_info(monitor);
  return info;
}

std::vector<MonitorInfo> read_monitors() {
  std::vector<MonitorInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return out;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_info(m));
  }
  return out;
}

std::optional<MonitorInfo> read_primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // A display may have no primary monitor configured, so this result is possible even with
  // monitors attached.
  if (primary == nullptr) return std::nullopt;
  return monitor_info(primary);
}

std::optional<PixelPoint> read_cursor_position() {
  GdkDisplay* display = gdk_display_get_default();
  // Each lookup passes a null on to the next, so one check of pointer covers a missing display,
  // seat or device.
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  // The factor comes from the monitor under the pointer: (300, 200) at scale 2 gives (600, 400).
  // With no monitor found, the position stays unscaled.
  return scaled(x, y, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
}

}  // namespace qm::gtk
