// The window and webview plug-ins: read-only queries answered from the backend's window state.
#include "plugins/window/window_plugin.h"

#include <gtest/gtest.h>

#include "core/manifest/manifest.h"
#include "support/commands.h"
#include "support/fake_services.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::FakeServices;

using testing::call_command;
using testing::expect_all;

// Sets up one window, "main", on the left of two monitors that stand side by side, and registers
// both plug-ins on one host. Tests change `services_` afterwards to alter what the commands see.
class WindowPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowInfo main;
    main.label = "main";
    main.title = "quillmoor";
    main.scale_factor = 2;
    // The inner area starts 30 pixels below the outer one (40 against 10), and the outer height is
    // larger by the same 30 (1630 against 1600). Inner and outer values differ, so a query that
    // mixes them up fails.
    main.inner_position = {10, 40};
    main.outer_position = {10, 10};
    main.inner_size = {2400, 1600};
    main.outer_size = {2400, 1630};
    main.focused = true;
    main.maximizable = true;
    main.theme = WindowTheme::Dark;
    main.monitor = left_;
    services_.windows = {main};
    services_.screens = {left_, right_};
    // The primary monitor is deliberately not the one the window is on, so current_monitor and
    // primary_monitor must give different answers.
    services_.primary = right_;
    services_.cursor = PixelPoint{5, 6};
    // The plug-ins work on `services_`, which is declared before `host_` and so is destroyed after
    // it.
    host_.add(make_window_plugin(services_));
    host_.add(make_webview_plugin(services_));
  }

  // The values are name, position, size, work area position, work area size and scale. The left
  // work area leaves out the top 30 rows, hence 1050 of 1080.
  MonitorInfo left_{"Left", {0, 0}, {1920, 1080}, {0, 30}, {1920, 1050}, 1.0};
  // Has no name and begins at x 1920, exactly where the left monitor ends.
  MonitorInfo right_{std::nullopt, {1920, 0}, {2560, 1440}, {1920, 0}, {2560, 1440}, 2.0};
  FakeServices services_;
  PluginHost host_;
};

TEST_F(WindowPluginTest, QueriesAnswerTheWindowsState) {
  // The JSON form is pinned against literal text once; after that monitor_json can supply the
  // expected values below.
  const json left = monitor_json(left_);
  EXPECT_EQ(left, json::parse(R"({"name":"Left","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},
      "workArea":{"position":{"x":0,"y":30},"size":{"width":1920,"height":1050}},"scaleFactor":1.0})"));
  // Empty braces as arguments make a null JSON value, and the label then falls back to "main". The
  // point queries test the shared edge: x 1919.5 is still on the left monitor, 2000 is on the
  // right one, and -1 is on neither and gives null.
  expect_all(host_,
             {
                 {"plugin:window|get_all_windows", {}, {"main"}},
                 {"plugin:window|title", {}, "quillmoor"},
                 {"plugin:window|title", {{"label", "main"}}, "quillmoor"},
                 {"plugin:window|scale_factor", {}, 2.0},
                 {"plugin:window|inner_size", {}, {{"width", 2400}, {"height", 1600}}},
                 {"plugin:window|outer_size", {}, {{"width", 2400}, {"height", 1630}}},
                 {"plugin:window|inner_position", {}, {{"x", 10}, {"y", 40}}},
                 {"plugin:window|outer_position", {}, {{"x", 10}, {"y", 10}}},
                 {"plugin:window|is_focused", {}, true},
                 {"plugin:window|is_maximized", {}, false},
                 {"plugin:window|is_fullscreen", {}, false},
                 {"plugin:window|theme", {}, "dark"},
                 {"plugin:window|current_monitor", {}, left},
                 {"plugin:window|primary_monitor", {}, monitor_json(right_)},
                 {"plugin:window|available_monitors", {}, {left, monitor_json(right_)}},
                 {"plugin:window|monitor_from_point", {{"x", 2000}, {"y", 10}}, monitor_json(right_)},
                 {"plugin:window|monitor_from_point", {{"x", 1919.5}, {"y", 0}}, left},
                 {"plugin:window|monitor_from_point", {{"x", -1}, {"y", 0}}, nullptr},
                 {"plugin:window|cursor_position", {}, {{"x", 5}, {"y", 6}}},
                 {"plugin:webview|get_all_webviews", {}, {{{"label", "main"}, {"windowLabel", "main"}}}},
                 {"plugin:webview|webview_size", {}, {{"width", 2400}, {"height", 1600}}},
                 {"plugin:webview|webview_position", {}, {{"x", 0}, {"y", 0}}},
             });
}

TEST_F(WindowPluginTest, MissingWindowsAndUnknowableStateAreErrors) {
  services_.cursor.reset();
  services_.primary.reset();
  // The two values reset above behave differently: an unknown pointer position is an error, while
  // a missing primary monitor is a successful null. That row has no error text, so expect_all
  // compares its value.
  expect_all(
      host_,
      {
          {"plugin:window|inner_size", {{"label", "settings"}}, nullptr, "window not found: settings"},
          {"plugin:window|title", {{"label", 3}}, nullptr, "invalid args `label`: expected text"},
          {"plugin:window|monitor_from_point", {{"x", 1}}, nullptr, "invalid args `y`: expected a number"},
          {"plugin:window|cursor_position", {}, nullptr, "the pointer's position cannot be told"},
          {"plugin:window|primary_monitor", {}, nullptr},
          {"plugin:webview|webview_size", {{"label", "x"}}, nullptr, "window not found: x"},
          {"plugin:webview|internal_toggle_devtools",
           {},
           nullptr,
           "plugin:webview|internal_toggle_devtools is not available: developer tools are off in "
           "this build"},
      });
}

TEST_F(WindowPluginTest, ToggleMaximizeFlipsOnlyAMaximizableWindow) {
  ASSERT_TRUE(call_command(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_TRUE(services_.windows[0].maximized);
  ASSERT_TRUE(call_command(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_FALSE(services_.windows[0].maximized);
  // FakeServices::toggle_maximize flips a window without looking at this flag, so the plug-in
  // itself has to hold the call back.
  services_.windows[0].maximizable = false;
  // The command still succeeds for such a window; it just changes nothing. The window was left
  // unmaximized above, so an unwanted flip would show as true.
  ASSERT_TRUE(call_command(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_FALSE(services_.windows[0].maximized);
}

}  // namespace
}  // namespace qm
