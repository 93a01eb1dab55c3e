// The assembled host: the permission table, the scoped file system and the host commands behind the bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "app/app_steps.h"
#include "core/bridge/dispatcher.h"
#include "core/bridge/permissions.h"
#include "core/plugin/worker_pool.h"
#include "core/startup/startup.h"
#include "plugins/fs/scoped_file_system.h"
#include "support/fake_services.h"
#include "support/https_stub_server.h"
#include "support/temp_home.h"

namespace qm {
namespace {

// Sends JSON requests through the bridge of an assembled host and checks the answers, with fake
// desktop services behind it. SetUp points XDG_DATA_HOME at a temporary folder before it assembles
// the host, and TearDown puts the variable back. post hands a request over and returns a future;
// send builds on it, answers any open dialog and waits. Expected paths come from the same folder
// and the manifest's identifier.
constexpr const char* kOwn = "quillmoor://app";

class AssembledHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scope's folders come from the environment when the plug-ins are set up.
    root_ = temp_.root();
    temp_.folder("data");
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because the setenv below may invalidate the pointer getenv returned. An
    // unset variable leaves the optional empty, so TearDown removes it instead of leaving it set
    // to an empty text.
    if (old != nullptr) old_data_home_ = old;
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);

    host_ = assemble_host(services_, app_startup_steps());
  }

  void TearDown() override {
    if (old_data_home_) {
      ::setenv("XDG_DATA_HOME", old_data_home_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  /// Sends one request as `window` at `origin`; its answer comes through the future.
  std::future<CommandResult> post(const char* window, const char* origin, const nlohmann::json& request) {
    // Shared because the answer may come from a worker after this call has returned, and because a
    // promise cannot be copied along with the lambda.
    auto promise = std::make_shared<std::promise<CommandResult>>();
    auto answer = promise->get_future();
    host_->wiring.on_bridge_request({window, origin}, request.dump(),
                                    [promise](CommandResult r) { promise->set_value(std::move(r)); });
    return answer;
  }

  /// Sends one request as `window` at `origin` and waits for its answer.
  CommandResult send(const char* window, const char* origin, const nlohmann::json& request) {
    // A dialog's callback has to be in services_.answers by the time post returns: the loop below
    // runs once, and a dialog asked for later would wait until the time limit.
    auto answer = post(window, origin, request);
    // A dialog waits for its user: answer it as one would.
    for (auto& done : services_.answers) done(true);
    services_.answers.clear();
    // get() on an unanswered request would block for good, so after 20 seconds the failure is
    // recorded and the whole test program aborted.
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer to " << request.dump();
      std::abort();
    }
    return answer.get();
  }

  // Declared before host_, so destroyed after it: the host refers to these services for as long as
  // it lives.
  testing::FakeServices services_;
  std::unique_ptr<AssembledHost> host_;
  testing::TempHome temp_;
  std::filesystem::path root_;
  std::optional<std::string> old_data_home_;
};

TEST_F(AssembledHostTest, EveryGrantedCommandHasAHandler) {
  const auto table = PermissionTable::from_capabilities(host_->manifest.capabilities, kOwn);
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(table.allowed_commands().empty());
  for (const auto& grant : table.allowed_commands())
    EXPECT_NE(host_->plugins.find(grant.command), nullptr)
        << grant.command << " is granted but nothing answers it";
}

TEST_F(AssembledHostTest, EnforcesThePermissionTableOnEveryPluginCommand) {
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
  };
  // The ask cases differ in one respect at a time: the command passes from the main window at the
  // own origin, and is refused at another origin or from another window.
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
    // Without this, the dialog shown by the allowed ask would still be listed when the refused
    // set_title after it is checked.
    services_.dialogs.clear();
    const auto r =
        send(c.window, c.origin, {{"cmd", c.command}, {"args", {{"path", "/nowhere"}, {"message", "?"}}}});
    // Only the exact ACL text counts as refused. An allowed command may still fail for its own
    // reasons, such as a path outside the scope, and that is not a refusal by the table.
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
  const auto outside =
      send("main", kOwn, {{"cmd", "plugin:fs|read_text_file"}, {"args", {{"path", "/etc/passwd"}}}});
  ASSERT_FALSE(outside.is_ok());
  EXPECT_EQ(outside.error_message(), "forbidden path: /etc/passwd");

  const auto app_data = root_ / "data" / host_->manifest.identifier;
  const std::string note = (app_data / "deep" / "note.md").string();
  const auto made =
      send("main", kOwn,
           {{"cmd", "plugin:fs|mkdir"},
            {"args", {{"path", (app_data / "deep").string()}, {"options", {{"recursive", true}}}}}});
  ASSERT_TRUE(made.is_ok()) << made.error_message();
  const auto written = send(
      "main", kOwn, {{"cmd", "plugin:fs|write_text_file"}, {"args", {{"path", note}, {"data", "kept"}}}});
  ASSERT_TRUE(written.is_ok()) << written.error_message();
  const auto read = send("main", kOwn, {{"cmd", "plugin:fs|read_text_file"}, {"args", {{"path", note}}}});
  ASSERT_TRUE(read.is_ok()) << read.error_message();
  EXPECT_EQ(read.value(), "kept");

  // An open file is closed through the shared resource ids, once.
  const auto opened = send("main", kOwn, {{"cmd", "plugin:fs|open"}, {"args", {{"path", note}}}});
  ASSERT_TRUE(opened.is_ok()) << opened.error_message();
  const nlohmann::json rid = {{"rid", opened.value()}};
  EXPECT_TRUE(send("main", kOwn, {{"cmd", "plugin:resources|close"}, {"args", rid}}).is_ok());
  EXPECT_FALSE(send("main", kOwn, {{"cmd", "plugin:resources|close"}, {"args", rid}}).is_ok());
}

TEST_F(AssembledHostTest, APageLoadingAgainReleasesWhatTheOneBeforeOpened) {
  const auto data = (root_ / "data" / host_->manifest.identifier);
  std::filesystem::create_directories(data);
  const std::string note = (data / "n.md").string();
  std::ofstream(note) << "n";
  const nlohmann::json open = {{"cmd", "plugin:fs|open"}, {"args", {{"path", note}}}};
  std::vector<nlohmann::json> rids;
  // Each open of the same file takes a handle of its own, so one note is enough to reach the
  // limit: 256 opens succeed and the 257th is refused.
  for (std::size_t i = 0; i < ScopedFileSystem::kMaxOpenHandles; ++i) {
    const auto opened = send("main", kOwn, open);
    ASSERT_TRUE(opened.is_ok()) << i << ": " << opened.error_message();
    rids.push_back(opened.value());
  }
  EXPECT_EQ(send("main", kOwn, open).error_message(),
            "too many open files: at most 256 may be open at once; close one first");

  host_->wiring.on_page_load("main");
  const nlohmann::json read = {{"cmd", "plugin:fs|read"}, {"args", {{"rid", rids.front()}, {"len", 1}}}};
  // The old id is tried before anything is opened again, so it cannot match a new handle. The open
  // after it shows that the places were freed too, not just the ids forgotten.
  EXPECT_EQ(send("main", kOwn, read).error_message(), "resource id " + rids.front().dump() + " is invalid");
  EXPECT_TRUE(send("main", kOwn, open).is_ok());
}

TEST_F(AssembledHostTest, ASilentUpdateServiceHoldsUpNoFileOrHostCommand) {
  testing::TestCertificate cert;
  auto service = std::make_unique<testing::HttpsStubServer>(cert);
  service->route("/silent", {200, "", "application/json", /*stall=*/true});
  StartupSteps steps = app_startup_steps();
  // The initializer copies the old step before the assignment replaces it, so the wrapper calls
  // that step and not itself. The certificate is held by reference: the new step may run only
  // while this test's body is active.
  steps.build_manifest = [build = steps.build_manifest, url = service->base_url() + "/silent", &cert] {
    AppManifest manifest = build();
    manifest.updater.endpoints = {url};
    manifest.updater.ca_file = cert.pem_path();
    return manifest;
  };
  host_ = assemble_host(services_, steps);

  // More checks than any pool has workers, each allowed the longest wait there is.
  const std::size_t count = 2 * WorkerPool::default_thread_count() + 1;
  std::vector<std::future<CommandResult>> checks;
  for (std::size_t i = 0; i < count; ++i) {
    checks.push_back(post("main", kOwn, {{"cmd", "plugin:updater|check"}, {"args", {{"timeout", 30'000}}}}));
  }
  // Every worker the checks may use is waiting on the service now.
  for (int i = 0; i < 2000 && service->requests().size() < WorkerPool::default_thread_count(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(service->requests().size(), WorkerPool::default_thread_count());

  const auto app_data = root_ / "data" / host_->manifest.identifier;
  std::filesystem::create_directories(app_data);
  const auto file =
      send("main", kOwn, {{"cmd", "plugin:fs|exists"}, {"args", {{"path", app_data.string()}}}});
  ASSERT_TRUE(file.is_ok()) << file.error_message();
  EXPECT_EQ(file.value(), true);
  const auto own = send("main", kOwn, {{"cmd", "check_for_updates"}, {"args", nlohmann::json::object()}});
  ASSERT_TRUE(own.is_ok()) << own.error_message();
  // Both answered while every check was still waiting on the silent service.
  for (auto& check : checks) EXPECT_NE(check.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  // The service goes away: every check ends with an error, none with an update.
  service.reset();
  // Checks still queued behind the held ones can start only once a worker is free, and they must
  // then fail as well because nothing listens any more.
  for (auto& check : checks) {
    ASSERT_EQ(check.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    EXPECT_FALSE(check.get().is_ok());
  }
}

TEST_F(AssembledHostTest, FrameworkQueriesAnswerThroughTheBridge) {
  const auto version =
      send("main", kOwn, {{"cmd", "plugin:app|version"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(version.value(), QM_APP_VERSION) << version.error_message();
  const auto data =
      send("main", kOwn, {{"cmd", "plugin:path|resolve_directory"}, {"args", {{"directory", "appData"}}}});
  EXPECT_EQ(data.value(), (root_ / "data" / host_->manifest.identifier).string()) << data.error_message();
}

TEST_F(AssembledHostTest, HostCommandsAreAnsweredByExactName) {
  const auto version = send("main", kOwn, {{"cmd", "check_for_updates"}, {"args", nlohmann::json::object()}});
  ASSERT_TRUE(version.is_ok()) << version.error_message();
  EXPECT_EQ(version.value(), "Current version: " QM_APP_VERSION);
  const auto dir = send("main", kOwn, {{"cmd", "get_data_dir"}, {"args", {{"ignored", true}}}});
  ASSERT_TRUE(dir.is_ok()) << dir.error_message();
  EXPECT_TRUE(dir.value().get<std::string>().ends_with("/app.quillmoor.desktop")) << dir.value();
  // The answer is "not found" and not the ACL refusal: the sender is accepted, and only the
  // spelling of the name fails.
  const auto wrong_case = send("main", kOwn, {{"cmd", "Get_Data_Dir"}, {"args", nlohmann::json::object()}});
  EXPECT_EQ(wrong_case.error_message(), "Command Get_Data_Dir not found");
}

}  // namespace
}  // namespace qm
