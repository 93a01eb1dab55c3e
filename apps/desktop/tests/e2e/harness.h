// Drives the real host window in-process: the same start-up wiring as the program, plus a way to
// run JavaScript in the page and wait on the event loop. Test builds only.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/startup/startup.h"
#include "platform/gtk/gtk_platform.h"

namespace qm::e2e {

/// How long a wait lasts unless told otherwise: generous, since the window tests must pass on a
/// machine busy with other builds (a load of 70 on 15 cores, or two loaded cores); a condition that
/// never comes true still fails, only later. Waits end as soon as their condition holds.
inline constexpr int kDefaultWaitMs = 90000;

/// Paths of the temporary home the e2e process runs in (set before GTK starts).
struct TestHome {
  std::string root, data, config, cache, downloads, opened_log;
};

/// Makes a fresh temporary home: XDG folders, a Downloads folder, and a stand-in browser that
/// records every address the system handler receives. Exports the XDG variables.
TestHome make_test_home(const std::string& root);

/// How a Host starts, beyond what the program does.
struct HostOptions {
  /// Changes the manifest once built (a test's update service, the first page, say).
  std::function<void(AppManifest&)> adjust = [](AppManifest&) {};
  /// Script run at document start in every page of the main world, before the first load.
  std::string start_script;
  /// Marks the first-run welcome done and reloads, so that it covers no page. A cold-start bench
  /// keeps the first load instead (its profile has the mark already).
  bool skip_welcome = true;
};

/// The host under test: plug-ins, manifest, bridge and window exactly as `run` makes them. Its page
/// has the first-run welcome marked done.
class Host {
 public:
  Host();
  /// The same host with its manifest changed by `adjust` once built (a test's update service, say).
  explicit Host(const std::function<void(AppManifest&)>& adjust);
  explicit Host(const HostOptions& options);
  ~Host();

  [[nodiscard]] gtk::WebWindow& main() const;
  [[nodiscard]] gtk::GtkPlatform& platform() const { return *platform_; }
  [[nodiscard]] const AppManifest& manifest() const { return assembled_->manifest; }

  /// Runs the event loop until `done` or the time-out; answers whether `done` became true.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = kDefaultWaitMs) const;
  /// Lets the event loop run for a while.
  void pump_for(int ms) const;
  /// Runs `body` as an async function in the page's main world; its awaited result as JSON.
  /// A throw in the page comes back as {"thrown": message}.
  nlohmann::json eval(const std::string& body) const;
  /// The same in the named script world (e.g. the bridge's isolated world) instead of the main one.
  nlohmann::json eval_in_world(const std::string& body, const char* world) const;
  /// Loads an address and waits until the page and the bridge are ready.
  bool load(const std::string& uri) const;
  /// Waits until the current load is done and the bridge is present.
  bool wait_ready() const;
  /// Saves a PNG of the visible page.
  bool snapshot(const std::string& path) const;

 private:
  std::unique_ptr<gtk::GtkPlatform> platform_;
  std::unique_ptr<AssembledHost> assembled_;
};

/// Measures how long the event loop goes without running its timers: a timer ticks every 10 ms
/// and the longest wait between two ticks is kept. A window that answers keeps it near the tick.
class LoopGapMeter {
 public:
  /// The longest gap a window that keeps answering may show. Work done on the main loop froze it
  /// for many seconds; the margin above a frame or two is for a loaded machine's scheduling.
  static constexpr double kAnsweringMs = 1000.0;
  LoopGapMeter();
  ~LoopGapMeter();
  LoopGapMeter(const LoopGapMeter&) = delete;
  LoopGapMeter& operator=(const LoopGapMeter&) = delete;
  /// The longest gap so far, in milliseconds.
  [[nodiscard]] double longest_ms() const { return static_cast<double>(longest_us_) / 1000.0; }
  /// When the longest gap ended, in milliseconds since the meter started.
  [[nodiscard]] double longest_at_ms() const {
    return static_cast<double>(longest_at_us_ - start_us_) / 1000.0;
  }
  /// Milliseconds since the meter started.
  [[nodiscard]] double elapsed_ms() const;

 private:
  static gboolean tick(gpointer self);
  unsigned source_ = 0;
  long long last_us_ = 0;
  long long longest_us_ = 0;
  long long start_us_ = 0;
  long long longest_at_us_ = 0;
};

/// The open message box, if any: its text; answers it with `response` when given.
std::string message_box_text();
/// Answers the open message box (GTK response id); false when none is open.
bool answer_message_box(int response);
/// The response of the open message box's default button (what Enter gives); 0 when it has none.
int message_box_default_response();
/// Hands a key's press and release to `window` as the keyboard would; the window handles them later.
void send_key_events(GdkWindow* window, guint keyval, GdkModifierType modifiers = GdkModifierType{});
/// Presses and releases `keyval` in the open message box, as the keyboard does; false when none is open.
bool press_key_in_message_box(guint keyval);

}  // namespace qm::e2e
