// The framework's own groups behind the permission table: application, window and web-view queries,
// resources, and the groups this host does not offer.
#include "plugins/window/window_plugin.h"

#include <gtest/gtest.h>

#include <set>

#include "core/manifest/manifest.h"
#include "core/plugin/resource_table.h"
#include "plugins/app/app_plugin.h"
#include "plugins/unavailable/unavailable_plugins.h"
#include "support/fake_services.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FakeServices;

CommandResult call(const PluginHost& host, const std::string& full_name, const json& args = json::object()) {
  const CommandHandler* handler = host.find(full_name);
  if (handler == nullptr) return CommandResult::error("no handler for " + full_name);
  Answer answer;
  (*handler)(args, answer.reply());
  EXPECT_TRUE(answer.called) << full_name;
  return answer.ok ? CommandResult::ok(answer.value) : CommandResult::error(answer.error);
}

struct Expect {
  const char* command;
  json args;
  json answer;  // ignored when `error` is set
  const char* error = nullptr;
};

void expect_all(const PluginHost& host, std::initializer_list<Expect> cases) {
  for (const auto& c : cases) {
    const auto r = call(host, c.command, c.args);
    if (c.error != nullptr) {
      EXPECT_EQ(r.error_message(), c.error) << c.command << " " << c.args.dump();
    } else {
      ASSERT_TRUE(r.is_ok()) << c.command << " " << c.args.dump() << ": " << r.error_message();
      EXPECT_EQ(r.value(), c.answer) << c.command << " " << c.args.dump();
    }
  }
}

TEST(AppPlugin, AnswersTheManifestsFactsAndRefusesMobileListeners) {
  PluginHost host;
  host.add(make_app_plugin([](const char* name) -> const char* {
    return std::string_view(name) == "APPIMAGE" ? "/opt/quillmoor.AppImage" : nullptr;
  }));
  AppManifest manifest;
  manifest.product_name = "quillmoor";
  manifest.version = "1.1.0";
  manifest.identifier = "app.quillmoor.desktop";
  host.setup(manifest);
  expect_all(
      host,
      {
          {"plugin:app|name", {}, "quillmoor"},
          {"plugin:app|version", {}, "1.1.0"},
          {"plugin:app|framework_version", {}, "1.1.0"},
          {"plugin:app|identifier", {}, "app.quillmoor.desktop"},
          {"plugin:app|bundle_type", {}, "appimage"},
          {"plugin:app|register_listener",
           {{"event", "back"}},
           nullptr,
           "plugin:app|register_listener is not supported on Linux"},
          {"plugin:app|remove_listener", {}, nullptr, "plugin:app|remove_listener is not supported on Linux"},
      });
}

class WindowPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowInfo main;
    main.label = "main";
    main.title = "quillmoor";
    main.scale_factor = 2;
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
    services_.primary = right_;
    services_.cursor = PixelPoint{5, 6};
    host_.add(make_window_plugin(services_));
    host_.add(make_webview_plugin(services_));
  }

  MonitorInfo left_{"Left", {0, 0}, {1920, 1080}, {0, 30}, {1920, 1050}, 1.0};
  MonitorInfo right_{std::nullopt, {1920, 0}, {2560, 1440}, {1920, 0}, {2560, 1440}, 2.0};
  FakeServices services_;
  PluginHost host_;
};

TEST_F(WindowPluginTest, QueriesAnswerTheWindowsState) {
  const json left = monitor_json(left_);
  EXPECT_EQ(left, json::parse(R"({"name":"Left","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},
      "workArea":{"position":{"x":0,"y":30},"size":{"width":1920,"height":1050}},"scaleFactor":1.0})"));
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
  ASSERT_TRUE(call(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_TRUE(services_.windows[0].maximized);
  ASSERT_TRUE(call(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_FALSE(services_.windows[0].maximized);
  services_.windows[0].maximizable = false;
  ASSERT_TRUE(call(host_, "plugin:window|internal_toggle_maximize").is_ok());
  EXPECT_FALSE(services_.windows[0].maximized);
}

TEST(ResourcesPlugin, CloseEndsTheResourceAtItsOwnerOnce) {
  auto owners = std::make_shared<ResourceOwners>();
  std::set<std::uint32_t> files{next_resource_id()}, updates{next_resource_id()};
  auto owner = [](std::set<std::uint32_t>& held) {
    return [&held](std::uint32_t rid) { return held.erase(rid) > 0; };
  };
  owners->add(owner(files));
  owners->add(owner(updates));
  PluginHost host;
  host.add(make_resources_plugin(owners));
  const std::uint32_t file = *files.begin(), update = *updates.begin();
  EXPECT_NE(file, update);
  expect_all(
      host,
      {
          {"plugin:resources|close", {{"rid", update}}, nullptr},
          {"plugin:resources|close", {{"rid", file}}, nullptr},
          {"plugin:resources|close",
           {{"rid", file}},
           nullptr,
           ("resource id " + std::to_string(file) + " is invalid").c_str()},
          {"plugin:resources|close", {{"rid", -1}}, nullptr, "invalid args `rid`: expected a resource id"},
      });
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(updates.empty());
}

TEST(UnavailablePlugins, AnswerWhyInsteadOfLookingMistyped) {
  PluginHost host;
  for (auto& plugin : make_unavailable_plugins()) host.add(std::move(plugin));
  expect_all(
      host,
      {
          {"plugin:menu|new", {}, nullptr, "plugin:menu|new is not available: this host has no native menus"},
          {"plugin:menu|set_as_help_menu_for_nsapp",
           {},
           nullptr,
           "plugin:menu|set_as_help_menu_for_nsapp is not supported on Linux"},
          {"plugin:tray|set_icon_as_template",
           {},
           nullptr,
           "plugin:tray|set_icon_as_template is not supported on Linux"},
          {"plugin:tray|set_tooltip",
           {},
           nullptr,
           "plugin:tray|set_tooltip is not available: this host has no tray icon"},
          {"plugin:image|rgba",
           {},
           nullptr,
           "plugin:image|rgba is not available: this host has no native images"},
      });
}

}  // namespace
}  // namespace qm
