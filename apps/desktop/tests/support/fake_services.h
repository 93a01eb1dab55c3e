// Test doubles for the backend services that plug-ins reach.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/backend/platform.h"
#include "core/plugin/plugin_host.h"

namespace qm::testing {

/// Records what plug-ins ask of the system; dialogs stay open until the test answers them.
class FakeServices : public DesktopServices {
 public:
  // Records the address before returning the preset result, so a failed attempt is listed too.
  CommandResult open_with_system_handler(std::string_view uri) override {
    opened.emplace_back(uri);
    return open_result;
  }
  // Keeps `done` without calling it, which leaves the dialog open. Both lists grow together, so a
  // test answers dialogs[i] through answers[i].
  void show_message_dialog(MessageDialog dialog, std::function<void(bool)> done) override {
    dialogs.push_back(std::move(dialog));
    answers.push_back(std::move(done));
  }
  // Works like the message dialogs, with file_answers[i] belonging to file_dialogs[i].
  void show_file_dialog(FileDialog dialog, FileDialogDone done) override {
    file_dialogs.push_back(std::move(dialog));
    file_answers.push_back(std::move(done));
  }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> labels;
    for (const auto& w : windows) labels.push_back(w.label);
    return labels;
  }
  // Returns a copy of the first window with this label, so later changes to `windows` do not reach
  // it; an unknown label gives nullopt.
  std::optional<WindowInfo> window_info(std::string_view label) const override {
    const auto it =
        std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.label == label; });
    if (it == windows.end()) return std::nullopt;
    return *it;
  }
  std::vector<MonitorInfo> monitors() const override { return screens; }
  std::optional<MonitorInfo> primary_monitor() const override { return primary; }
  std::optional<PixelPoint> cursor_position() const override { return cursor; }
  // Flips the state whatever `maximizable` says, which leaves that rule to the caller. False means
  // that no window has the label.
  bool toggle_maximize(std::string_view label) override {
    for (auto& w : windows) {
      if (w.label == label) {
        w.maximized = !w.maximized;
        return true;
      }
    }
    return false;
  }
  void run_page_callback(std::string_view window, std::uint64_t id, const nlohmann::json& payload) override {
    // The label is copied into a string because a view could outlive the text it points to.
    callbacks.push_back({std::string(window), id, payload});
  }

  /// A page callback the host made.
  struct Callback {
    std::string window;
    std::uint64_t id;
    nlohmann::json payload;
  };

  std::vector<std::string> opened;
  CommandResult open_result = CommandResult::ok();
  std::vector<MessageDialog> dialogs;
  std::vector<std::function<void(bool)>> answers;
  std::vector<FileDialog> file_dialogs;
  std::vector<FileDialogDone> file_answers;
  std::vector<WindowInfo> windows;
  std::vector<MonitorInfo> screens;
  std::optional<MonitorInfo> primary;
  std::optional<PixelPoint> cursor;
  std::vector<Callback> callbacks;
};

/// Collects the answer of one command.
struct Answer {
  // Tells a command that is still waiting from one that failed, since `ok` is false in both cases.
  bool called = false;
  bool ok = false;
  nlohmann::json value;
  std::string error;
  // The callback holds a pointer to this object, so the Answer must neither move nor go away
  // before the reply comes. A second reply overwrites the first.
  Reply reply() {
    return [this](CommandResult result) {
      called = true;
      ok = result.is_ok();
      // An error leaves null here, so a value from an earlier reply cannot linger.
      value = ok ? result.value() : nlohmann::json();
      error = result.error_message();
    };
  }
};

}  // namespace qm::testing
