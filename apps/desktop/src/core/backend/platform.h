// The narrow interface between the platform-neutral host and one windowing backend (GTK/WebKit today).
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend/file_dialog.h"
#include "core/backend/window_info.h"
#include "core/bridge/bridge.h"
#include "core/command/result.h"

namespace qm {

struct AppManifest;

/// Which icon a message box shows.
enum class DialogKind { Info, Warning, Error };

/// Which buttons a message box offers.
enum class DialogButtons { Ok, YesNo };

/// A native message box, modal to the main window.
struct MessageDialog {
  std::string title;
  std::string message;
  DialogKind kind = DialogKind::Info;
  DialogButtons buttons = DialogButtons::Ok;
  std::string ok_label = "OK";
  std::string yes_label = "Yes";
  std::string no_label = "No";
};

/// System services that plug-ins reach through the backend.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  /// Hands an address to the system's handler for it (browser, mail program, telephony).
  [[nodiscard]] virtual CommandResult open_with_system_handler(std::string_view uri) = 0;
  /// Shows a message box and returns at once; `done` gets true for OK/Yes, false for No or a dismissal.
  virtual void show_message_dialog(MessageDialog dialog, std::function<void(bool accepted)> done) = 0;
  /// Shows a file chooser and returns at once; `done` gets the chosen paths, or nullopt if cancelled.
  virtual void show_file_dialog(FileDialog dialog, FileDialogDone done) = 0;

  /// Labels of the open windows, in the order they were made.
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;
  /// The state of the open window of that label; nullopt when there is none.
  [[nodiscard]] virtual std::optional<WindowInfo> window_info(std::string_view label) const = 0;
  /// Every connected monitor.
  [[nodiscard]] virtual std::vector<MonitorInfo> monitors() const = 0;
  /// The monitor the desktop calls primary; nullopt when it names none.
  [[nodiscard]] virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  /// The pointer's position on the screen; nullopt when it cannot be told.
  [[nodiscard]] virtual std::optional<PixelPoint> cursor_position() const = 0;
  /// Maximizes the window, or restores it when it is maximized; false when there is no such window.
  virtual bool toggle_maximize(std::string_view label) = 0;

  /// Runs `task` on the thread that delivers page requests (the UI thread); from any thread. Without
  /// such a thread (a test's stand-in) it runs at once.
  virtual void run_on_request_thread(std::function<void()> task) {
    const std::function<void()> now = std::move(task);
    now();
  }

  /// Calls the page's callback `id` (registered through its bridge) in that window with `payload`.
  /// Does nothing when the window is closed or shows no page of the host's own origin. Any thread.
  virtual void run_page_callback(std::string_view window, std::uint64_t id,
                                 const nlohmann::json& payload) = 0;
};

/// What the host hands the backend to run its windows.
struct HostWiring {
  const AppManifest* manifest = nullptr;
  /// Scripts injected into the top frame at document start, in order, after the bridge.
  std::vector<std::string> startup_scripts;
  /// Called on the UI thread for every bridge request; the reply may come from any thread.
  std::function<void(const RequestSender&, std::string_view message, Reply reply)> on_bridge_request;
  /// Called on the UI thread when a window starts showing a new page (its callbacks are gone).
  std::function<void(std::string_view window)> on_page_load;
};

/// A windowing backend: windows with one web view each, the app scheme, the bridge transport.
class Platform : public DesktopServices {
 public:
  /// Creates the manifest's windows and runs the event loop until they are closed.
  /// Fails when the windows, the web view or its runtime cannot be created.
  [[nodiscard]] virtual Result<void> run(const HostWiring& wiring) = 0;
};

}  // namespace qm
