// The assembled host: the permission table, the scoped file system and the host commands behind the bridge.
#include <gtest/gtest.h>

#include <future>

#include "core/dispatcher.h"
#include "core/plugin_table.h"
#include "core/startup.h"
#include "support/fake_services.h"

namespace qm {
namespace {

// Plays the page's part against a fully assembled host. SetUp builds the host from startup steps
// over fake services, send() turns one JSON request into an awaited CommandResult, and the tests
// judge that result's value or exact error text. A request goes out with a window and an origin
// beside its command, so the same command can pass from one place and be refused from another.
// Each test gets its own host and fakes, but the requests within one test share them.
constexpr const char* kOwn = "quillmoor://app";

class AssembledHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupSteps steps;
    steps.register_plugins = [](PluginHost& host, DesktopServices& services) {
      register_plugins(host, services, [](std::string_view) { return std::string(); });
    };
    steps.host_commands = [](const AppManifest& manifest) -> HostCommandRouter {
      // The returned router outlives this step, so it holds the dispatcher by shared pointer, and
      // copies of the router share one dispatcher.
      auto d =
          std::make_shared<Dispatcher>(HostInfo{manifest.identifier, manifest.version}, WorkerPool::shared());
      return [d](std::string_view name, const nlohmann::json& args, const Reply& reply) {
        return d->dispatch(name, args, reply);
      };
    };
    steps.build_manifest = [] { return build_manifest(generated::compiled_data()); };
    host_ = assemble_host(services_, steps);
  }

  /// Sends one request as `window` at `origin` and waits for its answer.
  CommandResult send(const char* window, const char* origin, const nlohmann::json& request) {
    // A promise cannot be copied, so the callback holds a share of it; the promise also stays
    // alive if the answer comes from another thread after the wait has ended.
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto answer = promise->get_future();
    host_->wiring.on_bridge_request({window, origin}, request.dump(),
                                    [promise](CommandResult r) { promise->set_value(std::move(r)); });
    // A dialog waits for its user: answer it as one would.
    for (auto& done : services_.answers) done(true);
    // Answered dialogs are dropped, or the next request would answer them a second time.
    services_.answers.clear();
    // Without an answer, get() would block forever, and an ASSERT macro cannot end a function that
    // returns a value, so the run is aborted.
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer to " << request.dump();
      std::abort();
    }
    return answer.get();
  }

  // Declared before the host, so that the host is destroyed first, while the services it was given
  // still exist.
  testing::FakeServices services_;
  std::unique_ptr<AssembledHost> host_;
};

TEST_F(AssembledHostTest, EnforcesThePermissionTableOnEveryPluginCommand) {
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:dialog|confirm", "main", kOwn, false},
      {"plugin:dialog|ask", "main", kOwn, true},
      {"plugin:window|set_title", "main", kOwn, false},
      {"plugin:window|close", "main", kOwn, false},
      {"plugin:window|inner_size", "main", kOwn, true},
      {"plugin:fs|size", "main", kOwn, false},
      {"plugin:fs|exists", "main", kOwn, true},
      {"plugin:links|open", "main", "https://example.com", false},
      {"plugin:dialog|ask", "main", "https://example.com", false},
      {"plugin:fs|exists", "main", "https://example.com", false},
      {"plugin:dialog|ask", "other", kOwn, false},
  };
  for (const auto& c : cases) {
    services_.dialogs.clear();
    const auto r =
        send(c.window, c.origin, {{"cmd", c.command}, {"args", {{"path", "/nowhere"}, {"message", "?"}}}});
    // Only this exact text counts as a refusal. An allowed command that then fails over its
    // arguments, which are the same for every case, still counts as allowed.
    const bool refused =
        !r.is_ok() && r.error_message() == std::string("Command ") + c.command + " not allowed by ACL";
    // A refused dialog never reaches the screen.
    if (!c.allowed) {
      EXPECT_TRUE(services_.dialogs.empty()) << c.command;
    }
    EXPECT_EQ(!refused, c.allowed) << c.command << " from " << c.window << " at " << c.origin << ": "
                                   << r.error_message();
  }
}

TEST_F(AssembledHostTest, FileSystemCommandsAnswerWithinTheScopeOnly) {
  const auto r =
      send("main", kOwn, {{"cmd", "plugin:fs|read_text_file"}, {"args", {{"path", "/etc/passwd"}}}});
  ASSERT_FALSE(r.is_ok());
  // The text differs from the permission table's "not allowed by ACL": the command itself got
  // through and its path was refused.
  EXPECT_EQ(r.error_message(), "forbidden path: /etc/passwd");
}

TEST_F(AssembledHostTest, HostCommandsAreAnsweredByExactName) {
  const auto version = send("main", kOwn, {{"cmd", "check_for_updates"}, {"args", nlohmann::json::object()}});
  ASSERT_TRUE(version.is_ok()) << version.error_message();
  EXPECT_EQ(version.value(), "Current version: 1.1.0");
  const auto dir = send("main", kOwn, {{"cmd", "get_data_dir"}, {"args", {{"ignored", true}}}});
  ASSERT_TRUE(dir.is_ok()) << dir.error_message();
  EXPECT_TRUE(dir.value().get<std::string>().ends_with("/app.quillmoor.desktop")) << dir.value();
  const auto wrong_case = send("main", kOwn, {{"cmd", "Get_Data_Dir"}, {"args", nlohmann::json::object()}});
  // The answer is "not found" and not a permission error, so a name differing only in case is an
  // unknown command.
  EXPECT_EQ(wrong_case.error_message(), "Command Get_Data_Dir not found");
}

}  // namespace
}  // namespace qm
