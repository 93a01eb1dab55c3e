// The start-up sequence: the manifest thread, plug-in order, and exit code 101 on every failure.
#include "core/startup/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "app/plugin_table.h"
#include "support/fake_services.h"

namespace qm {
namespace {

using testing::Answer;
using testing::FakeServices;

// A backend that records what it was handed and answers `run` as told.
class FakePlatform : public Platform {
 public:
  CommandResult open_with_system_handler(std::string_view uri) override {
    return services.open_with_system_handler(uri);
  }
  void show_message_dialog(MessageDialog d, std::function<void(bool)> done) override {
    services.show_message_dialog(std::move(d), std::move(done));
  }
  void show_file_dialog(FileDialog d, FileDialogDone done) override {
    services.show_file_dialog(std::move(d), std::move(done));
  }
  std::vector<std::string> window_labels() const override { return services.window_labels(); }
  std::optional<WindowInfo> window_info(std::string_view label) const override {
    return services.window_info(label);
  }
  std::vector<MonitorInfo> monitors() const override { return services.monitors(); }
  std::optional<MonitorInfo> primary_monitor() const override { return services.primary_monitor(); }
  std::optional<PixelPoint> cursor_position() const override { return services.cursor_position(); }
  bool toggle_maximize(std::string_view label) override { return services.toggle_maximize(label); }
  void run_page_callback(std::string_view window, std::uint64_t id, const nlohmann::json& payload) override {
    services.run_page_callback(window, id, payload);
  }
  // Returns at once instead of running a main loop. on_run goes first, so a test can look at the
  // wiring before run_error, if set, turns the run into a failure.
  Result<void> run(const HostWiring& wiring) override {
    if (on_run) on_run(wiring);
    if (run_error) return fail(*run_error);
    return {};
  }
  // Public, so that a test can read what reached the services after start has returned.
  FakeServices services;
  std::function<void(const HostWiring&)> on_run;
  std::optional<std::string> run_error;
};

StartupSteps steps() {
  StartupSteps s;
  // Registers the real plug-ins, but each script is only its name inside a comment. The list
  // handed to the backend then shows the plug-in order directly.
  s.register_plugins = [](PluginHost& host, DesktopServices& services) {
    register_plugins(host, services, [](std::string_view name) { return "/*" + std::string(name) + "*/"; });
  };
  s.build_manifest = [] { return build_manifest(generated::compiled_data()); };
  return s;
}

class StartupDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program anew for the child process instead of going on from
  // a bare fork, which matters here because the code under test starts threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartupDeathTest, ManifestBuildThatThrowsEndsWith101) {
  // The pattern is anchored at both ends, so the line must be all that reaches the error stream;
  // the text "boom" must not appear beside it.
  EXPECT_EXIT((void)build_manifest_on_thread([]() -> AppManifest { throw std::runtime_error("boom"); }),
              ::testing::ExitedWithCode(101),
              "^the generated application manifest panicked during its creation\n$");
}

TEST_F(StartupDeathTest, ThreadThatCannotBeCreatedEndsWith101) {
  // Asks for a stack of 2^50 bytes, one pebibyte, which the system cannot map, so creating the
  // thread fails. The message names 8MiB whatever size was asked for, and ".+" takes the system's
  // own reason.
  EXPECT_EXIT((void)build_manifest_on_thread([] { return AppManifest{}; }, std::size_t{1} << 50),
              ::testing::ExitedWithCode(101), "^unable to create thread with 8MiB stack: .+\n$");
}

TEST_F(StartupDeathTest, BackendThatCannotRunEndsWith101) {
  EXPECT_EXIT(
      {
        FakePlatform platform;
        platform.run_error = "cannot open the display";
        start(platform, steps());
      },
      ::testing::ExitedWithCode(101), "^error while running quillmoor: cannot open the display\n$");
}

TEST_F(StartupDeathTest, UnparsableCompiledDataEndsWith101BeforeAnyWindow) {
  EXPECT_EXIT(
      {
        FakePlatform platform;
        platform.on_run = [](const HostWiring&) { std::fputs("window created\n", stderr); };
        StartupSteps s = steps();
        s.build_manifest = [] {
          CompiledData data = generated::compiled_data();
          // The closing brace is left out, so the text is not valid JSON; the rest of the compiled
          // data stays as it is.
          data.config_json = "{\"productName\": \"quillmoor\"";
          return build_manifest(data);
        };
        start(platform, s);
      },
      ::testing::ExitedWithCode(101), "^the generated application manifest panicked during its creation\n$");
}

TEST(Startup, ManifestThreadHasEightMebibyteStack) {
  std::size_t stack = 0;
  (void)build_manifest_on_thread([&stack] {
    // The function runs on the new thread, so pthread_self names that thread and not the test's
    // own. The size is written through the reference and read only after the call has returned.
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    // pthread_getattr_np may allocate memory for the attributes, and this call releases it.
    pthread_attr_destroy(&attr);
    return AppManifest{};
  });
  EXPECT_GE(stack, kManifestStackBytes);
  // The system may round the size up, so the test allows less than 1 MiB above the requested size.
  EXPECT_LT(stack, kManifestStackBytes + 1024 * 1024);
}

TEST(Startup, RunsBackendWithPluginsInOrderAndAWorkingBridge) {
  FakePlatform platform;
  std::vector<std::string> scripts;
  Answer unknown, open;
  // The bridge is tried from inside run, while start is still active. A failed ASSERT leaves only
  // this function, not the test; the expectations after start then fail on the empty answers.
  platform.on_run = [&](const HostWiring& wiring) {
    ASSERT_NE(wiring.manifest, nullptr);
    EXPECT_EQ(wiring.manifest->windows.at(0).label, "main");
    // Copied, so the check after start does not depend on how long the wiring lives.
    scripts = wiring.startup_scripts;
    const RequestSender main{"main", "quillmoor://app"};
    wiring.on_bridge_request(main, R"({"cmd":"no_such_command","args":{}})", unknown.reply());
    wiring.on_bridge_request(main, R"({"cmd":"plugin:links|open","args":{"path":"https://example.com/a"}})",
                             open.reply());
  };
  start(platform, steps());
  EXPECT_EQ(scripts, (std::vector<std::string>{"/*links*/", "/*dialog*/"}));
  EXPECT_EQ(unknown.error, "Command no_such_command not found");
  EXPECT_TRUE(open.ok);
  // Shows the request's whole way: from the bridge through the links plug-in to the services the
  // platform was built with.
  EXPECT_EQ(platform.services.opened, (std::vector<std::string>{"https://example.com/a"}));
}

}  // namespace
}  // namespace qm
