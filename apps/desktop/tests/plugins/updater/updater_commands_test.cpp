/*
 * Runs the updater commands against a local HTTPS stub that serves a release description and its
 * installer. A check answers with a record whose `rid` names the found update, and download,
 * install and close refer to it by that id. Commands answer through a callback, which wait() turns
 * into a blocking call. In the fixture, installing merely appends the bytes to `installed`, so a
 * test can tell whether unverified data got that far. The final test leaves the commands aside and
 * runs the platform installer on a temporary file.
 */
#include "plugins/updater/updater_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "support/https_stub_server.h"
#include "support/minisign_signer.h"
#include "support/temp_home.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::bytes_of;
using testing::HttpsStubServer;
using testing::TestCertificate;
using testing::TestSigner;

// The literal is split after \x7f because "E" is a hex digit and would be taken into the escape.
// The first four bytes are the ELF magic, and the padding brings the body past 3000 bytes.
const std::string kInstaller = std::string(
                                   "\x7f"
                                   "ELF quillmoor 1.2.0 AppImage payload") +
                               std::string(3000, 'x');

// Starts a command and blocks until it replies. The promise sits in a shared_ptr because a
// std::function must be copyable and a promise is not. The local pointer keeps the promise alive,
// so a command that never replies hangs the test instead of throwing, and a second reply throws
// from set_value.
CommandResult wait(const std::function<void(Reply)>& start) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto future = promise->get_future();
  start([promise](CommandResult r) { promise->set_value(std::move(r)); });
  return future.get();
}

class UpdaterCommandsTest : public ::testing::Test {
 protected:
  /// Serves a release for 1.2.0 whose installer is signed by `signature_by` (or carries `signature`).
  void serve_release(const std::string& signature) {
    server.route(
        "/linux/x86_64/1.1.0",
        {200, json{{"version", "1.2.0"},
                   {"notes", "Faster"},
                   {"pub_date", "2024-05-01T12:00:00Z"},
                   {"platforms",
                    {{"linux-x86_64",
                      {{"url", server.base_url() + "/dl/quillmoor.AppImage"}, {"signature", signature}}}}}}
                  .dump()});
    // The served bytes are the same whatever signature the caller passes, so a failing case
    // differs in the description alone.
    server.route("/dl/quillmoor.AppImage", {200, kInstaller, "application/octet-stream"});
  }

  std::unique_ptr<UpdaterCommands> commands() {
    UpdateCheckConfig c;
    // With the values below and a Linux target this expands to /linux/x86_64/1.1.0, the path that
    // serve_release registers. A change to the version or architecture here has to be made there
    // too.
    c.endpoints = {server.base_url() + "/{{target}}/{{arch}}/{{current_version}}"};
    c.pubkey = trusted.public_key_base64();
    c.current_version = "1.1.0";
    c.arch = "x86_64";
    c.bundle_type = "unknown";
    // The stub's certificate is one the test made, so the client has to be told to accept it.
    c.ca_file = cert.pem_path();
    // Stands in for the platform installer and always succeeds. `installed` has no lock: tests
    // read it after waiting for the reply, and the future orders the write before that read.
    return std::make_unique<UpdaterCommands>(c, pool, [this](std::span<const std::uint8_t> bytes) {
      installed.emplace_back(bytes.begin(), bytes.end());
      return Result<void>::ok();
    });
  }

  TestCertificate cert;
  // The server is built from `cert`, which therefore has to be declared first.
  HttpsStubServer server{cert};
  TestSigner trusted;
  // WorkQueuedBeforeTheCommandsGoAwayStillAnswers blocks exactly two workers, so a larger pool
  // here would let its queued work run early.
  WorkerPool pool{2};
  std::vector<std::string> installed;
};

TEST_F(UpdaterCommandsTest, ChecksDownloadsVerifiesAndOnlyThenInstalls) {
  serve_release(trusted.signature_base64(bytes_of(kInstaller)));
  auto updater = commands();
  const auto checked = wait([&](Reply r) { updater->check(json::object(), std::move(r)); });
  ASSERT_TRUE(checked.is_ok()) << checked.error_message();
  const json& record = checked.value();
  EXPECT_EQ(record.at("version"), "1.2.0");
  EXPECT_EQ(record.at("currentVersion"), "1.1.0");
  EXPECT_EQ(record.at("date"), "2024-05-01T12:00:00Z");
  EXPECT_EQ(record.at("body"), "Faster");
  EXPECT_EQ(record.at("rawJson").at("notes"), "Faster");
  const json rid = {{"rid", record.at("rid")}};

  // The id is valid at this point, so the refusal comes from the missing download and not from the
  // lookup.
  const auto early = wait([&](Reply r) { updater->install(rid, std::move(r)); });
  EXPECT_EQ(early.error_message(), "the update has not been downloaded and verified yet");

  const auto downloaded = wait([&](Reply r) { updater->download(rid, std::move(r)); });
  ASSERT_TRUE(downloaded.is_ok()) << downloaded.error_message();
  // A finished download is kept for install and does not start it.
  EXPECT_TRUE(installed.empty());

  const auto done = wait([&](Reply r) { updater->install(rid, std::move(r)); });
  ASSERT_TRUE(done.is_ok()) << done.error_message();
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0], kInstaller);

  // Closing drops the update even though it was downloaded and installed, so its id can no longer
  // be used.
  EXPECT_TRUE(updater->close(record.at("rid").get<std::uint32_t>()));
  const auto closed = wait([&](Reply r) { updater->install(rid, std::move(r)); });
  EXPECT_FALSE(closed.is_ok());
}

TEST_F(UpdaterCommandsTest, KeepsAtMostAFewUpdatesAndReleasesThemAll) {
  serve_release(trusted.signature_base64(bytes_of(kInstaller)));
  auto updater = commands();
  const auto check = [&] { return wait([&](Reply r) { updater->check(json::object(), std::move(r)); }); };
  std::vector<json> rids;
  // The same release is found in every round, yet each check takes a slot of its own and the limit
  // is reached without any download.
  for (std::size_t i = 0; i < UpdaterCommands::kMaxKeptUpdates; ++i) {
    const auto found = check();
    ASSERT_TRUE(found.is_ok()) << found.error_message();
    rids.push_back({{"rid", found.value().at("rid")}});
  }
  // This is the ninth check. The text spells out 8, so a new value of kMaxKeptUpdates needs a
  // change here although the loop follows the constant.
  EXPECT_EQ(check().error_message(), "too many updates kept open: at most 8 at once; close one first");
  updater->close_all();
  const auto gone = wait([&](Reply r) { updater->download(rids.front(), std::move(r)); });
  EXPECT_EQ(gone.error_message(), "resource id " + rids.front().at("rid").dump() + " is invalid");
  // A successful check shows that close_all freed the slots as well as making the old ids invalid.
  EXPECT_TRUE(check().is_ok());
}

TEST_F(UpdaterCommandsTest, InstallsNothingWhenTheSignatureFails) {
  TestSigner stranger;
  std::string tampered = kInstaller;
  // The trusted key signs this altered copy, while the server still sends kInstaller: the key is
  // right and the data is not.
  tampered.back() = 'y';
  const std::pair<const char*, std::string> cases[] = {
      {"foreign key", stranger.signature_base64(bytes_of(kInstaller))},
      {"other data", trusted.signature_base64(bytes_of(tampered))},
      {"not base64", "%%%"},
      {"empty", ""},
  };
  for (const auto& [name, signature] : cases) {
    serve_release(signature);
    auto updater = commands();
    const auto checked = wait([&](Reply r) { updater->check(json::object(), std::move(r)); });
    // A check passes even with a bad signature, because the signature is judged once the
    // installer's bytes are there.
    ASSERT_TRUE(checked.is_ok()) << name << ": " << checked.error_message();
    const json rid = {{"rid", checked.value().at("rid")}};
    const auto result = wait([&](Reply r) { updater->download_and_install(rid, std::move(r)); });
    ASSERT_FALSE(result.is_ok()) << name;
    EXPECT_TRUE(result.error_message().starts_with("the update's signature is not valid: "))
        << result.error_message();
    // Bytes that failed verification must not be kept as a finished download, or this second call
    // would install them.
    const auto after = wait([&](Reply r) { updater->install(rid, std::move(r)); });
    EXPECT_FALSE(after.is_ok()) << name;
  }
  EXPECT_TRUE(installed.empty());
}

// The window may close while a check or a download still waits its turn on the network pool: the
// work goes on without the commands that queued it and still answers.
TEST_F(UpdaterCommandsTest, WorkQueuedBeforeTheCommandsGoAwayStillAnswers) {
  serve_release(trusted.signature_base64(bytes_of(kInstaller)));
  auto updater = commands();
  const auto found = wait([&](Reply r) { updater->check(json::object(), std::move(r)); });
  ASSERT_TRUE(found.is_ok()) << found.error_message();
  const json rid = {{"rid", found.value().at("rid")}};

  std::promise<void> gate;
  const std::shared_future<void> open = gate.get_future().share();
  // With both workers waiting on the gate, whatever is submitted next stays in the queue. A
  // shared_future lets the two tasks wait on the same promise.
  for (int i = 0; i < 2; ++i) pool.submit([open] { open.wait(); });  // both workers held
  // wait() cannot be used here: it would block for a reply that cannot come before the gate opens.
  auto checked = std::make_shared<std::promise<CommandResult>>();
  auto installed_answer = std::make_shared<std::promise<CommandResult>>();
  updater->check(json::object(), [checked](CommandResult r) { checked->set_value(std::move(r)); });
  updater->download_and_install(
      rid, [installed_answer](CommandResult r) { installed_answer->set_value(std::move(r)); });
  // Destroys the commands while their check and their download are still queued, so that work must
  // own or share what it needs.
  updater.reset();
  // What the commands held is handed back to the allocator; fresh blocks of that size must not
  // reach the queued work.
  std::vector<std::unique_ptr<char[]>> reuse;
  // The trailing parentheses zero the blocks. If one of them lands where the commands were, work
  // that still pointed there would read zeros instead of leftovers that happen to look right.
  for (int i = 0; i < 64; ++i) reuse.emplace_back(new char[sizeof(UpdaterCommands)]());
  gate.set_value();

  const auto check_result = checked->get_future().get();
  ASSERT_TRUE(check_result.is_ok()) << check_result.error_message();
  EXPECT_EQ(check_result.value().at("version"), "1.2.0");
  const auto install_result = installed_answer->get_future().get();
  ASSERT_TRUE(install_result.is_ok()) << install_result.error_message();
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0], kInstaller);
}

TEST_F(UpdaterCommandsTest, AnswersBadRequestsWithErrors) {
  auto updater = commands();
  // A missing id, an id that was never given out, and an id of the wrong JSON type each have to
  // come back as an error reply, not as an exception or silence.
  const std::pair<const char*, json> cases[] = {
      {"no rid", json::object()}, {"unknown rid", {{"rid", 999}}}, {"text rid", {{"rid", "1"}}}};
  for (const auto& [name, args] : cases) {
    EXPECT_FALSE(wait([&](Reply r) { updater->download(args, std::move(r)); }).is_ok()) << name;
  }
  const auto bad_options = wait([&](Reply r) { updater->check({{"timeout", "x"}}, std::move(r)); });
  EXPECT_FALSE(bad_options.is_ok());
  // Status 204 means that there is no newer release, which is a success with a null value. The
  // null arguments below also show that check does not insist on an object.
  server.route("/linux/x86_64/1.1.0", {204, ""});
  const auto none = wait([&](Reply r) { updater->check(nullptr, std::move(r)); });
  ASSERT_TRUE(none.is_ok());
  EXPECT_TRUE(none.value().is_null());
}

TEST(UpdateInstall, ReplacesAnAppImageAtomicallyAndRefusesOtherFiles) {
  namespace fs = std::filesystem;
  const testing::TempHome temp;
  const fs::path& dir = temp.root();
  const std::string target = (dir / "quillmoor.AppImage").string();
  // The temporary stream closes at the end of this statement, so "old" is on disk before the
  // installer runs.
  std::ofstream(target) << "old";
  const std::string env_value = target;
  // The installer learns its target from this environment lookup. The returned pointer refers to
  // `env_value`, which has to outlive the calls.
  const auto installer = platform_update_installer([&](const char* n) -> const char* {
    return std::string_view(n) == "APPIMAGE" ? env_value.c_str() : nullptr;
  });
  // The refusal must come before the target is touched; the block below reads the file back and
  // still finds "old".
  EXPECT_EQ(installer(bytes_of("PK\x03\x04 not an AppImage")).error_message(),
            "the downloaded update is not an AppImage");
  EXPECT_EQ(std::ifstream(target).rdbuf() != nullptr, true);
  {
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
  const auto replaced = installer(bytes_of(kInstaller));
  EXPECT_TRUE(replaced.is_ok()) << replaced.error_message();
  {
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kInstaller);
  }
  // The stream above created the file without execute permission, so the bit has to come from the
  // installer. Without it the updated application could not be started.
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
  // No working copy may stay beside the target after a successful replacement.
  EXPECT_FALSE(fs::exists(target + ".update"));

  // With no APPIMAGE value there is no file to replace, so even a valid installer is refused.
  const auto unsupported = platform_update_installer([](const char*) -> const char* { return nullptr; });
  EXPECT_TRUE(unsupported(bytes_of(kInstaller))
                  .error_message()
                  .starts_with("installing updates is not supported on this platform"));
}

}  // namespace
}  // namespace qm
