// The GTK 3 + WebKitGTK backend of the host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend/platform.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/web_window.h"

namespace qm::gtk {

/// Windows, web views, dialogs and the system handler on GTK/WebKitGTK.
class GtkPlatform final : public Platform {
 public:
  GtkPlatform() = default;
  ~GtkPlatform() override;

  CommandResult open_with_system_handler(std::string_view uri) override;
  void show_message_dialog(MessageDialog dialog, std::function<void(bool accepted)> done) override;
  void show_file_dialog(FileDialog dialog, FileDialogDone done) override;
  std::vector<std::string> window_labels() const override;
  std::optional<WindowInfo> window_info(std::string_view label) const override;
  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> primary_monitor() const override;
  std::optional<PixelPoint> cursor_position() const override;
  bool toggle_maximize(std::string_view label) override;
  void run_on_request_thread(std::function<void()> task) override;
  void run_page_callback(std::string_view window, std::uint64_t id, const nlohmann::json& payload) override;
  Result<void> run(const HostWiring& wiring) override;

  /// Creates the manifest's windows without entering the event loop (run() = open() + the loop).
  [[nodiscard]] Result<void> open(const HostWiring& wiring);
  /// The window of that label while it is open, else null.
  [[nodiscard]] WebWindow* window(std::string_view label) const;
  /// Whether any window is still open.
  [[nodiscard]] bool has_open_windows() const;

 private:
  void on_window_destroyed();
  [[nodiscard]] GtkWindow* main_window() const;

  GObjectPtr<WebKitWebContext> context_;
  std::string temporary_cache_;  ///< private stand-ins for unusable folders of the home, removed at the end
  std::string temporary_config_;
  std::vector<std::unique_ptr<WebWindow>> windows_;
  bool loop_running_ = false;
};

}  // namespace qm::gtk
