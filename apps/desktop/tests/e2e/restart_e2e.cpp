// The web view's profile persists: what one run stores, the next run reads.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

// Outcome of one child run. `status` holds the raw wait status rather than an exit code; if the
// spawn itself fails it keeps -1 and `err` carries GLib's message.
struct Child {
  int status = -1;
  std::string out, err;
};

// Starts this same executable again with the phase and home as arguments and blocks until it
// exits, so a writing run has fully ended before a reading run begins.
Child run_child(const std::string& phase, const std::string& home) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string phase_arg = "--phase=" + phase, home_arg = "--home=" + home;
  gchar* argv[] = {const_cast<gchar*>(self.c_str()), const_cast<gchar*>(phase_arg.c_str()),
                   const_cast<gchar*>(home_arg.c_str()), nullptr};
  Child child;
  gchar *out = nullptr, *err = nullptr;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &child.status,
                    &error)) {
    child.err = error->message;
    g_error_free(error);
    return child;
  }
  // GLib allocates both buffers, so they are copied into the strings and then freed here.
  child.out = out ? out : "";
  child.err = err ? err : "";
  g_free(out);
  g_free(err);
  return child;
}

/// The reading run found what the writing run stored.
void expect_everything_kept(const Child& reader) {
  // Other output may precede the report, so parsing starts at the last '{'. That finds the whole
  // object only while the report is flat: a nested object would move the cut inside it.
  const auto last_line = reader.out.substr(reader.out.rfind('{'));
  EXPECT_EQ(nlohmann::json::parse(last_line),
            nlohmann::json::parse(R"({"local":"kept","closed":"after-hook","idb":"kept"})"))
      << reader.out;
}

TEST(Profile, StorageAndCloseHookSurviveARestart) {
  // g_mkdtemp replaces the X's in place, so the template must be a writable array, not a literal.
  char pattern[] = "/tmp/qm-e2e-restart-XXXXXX";
  const std::string home = g_mkdtemp(pattern);

  const Child writer = run_child("write", home);
  ASSERT_TRUE(g_spawn_check_wait_status(writer.status, nullptr)) << writer.err;
  // The profile lies outside the folder the page's file commands reach.
  EXPECT_TRUE(std::filesystem::exists(home + "/data/app.quillmoor.desktop-webview/storage"))
      << "profile folder";
  EXPECT_FALSE(std::filesystem::exists(home + "/data/app.quillmoor.desktop/storage")) << "profile folder";

  const Child reader = run_child("read", home);
  ASSERT_TRUE(g_spawn_check_wait_status(reader.status, nullptr)) << reader.err;
  expect_everything_kept(reader);
  // With an error_code, a failed cleanup does not throw and so cannot fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

TEST(Profile, AProfileWhereEarlierBuildsKeptItMovesWithoutLoss) {
  char pattern[] = "/tmp/qm-e2e-restart-XXXXXX";
  const std::string home = g_mkdtemp(pattern);
  const Child writer = run_child("write", home);
  ASSERT_TRUE(g_spawn_check_wait_status(writer.status, nullptr)) << writer.err;

  // Put the profile back where earlier builds kept it, inside the application's data folder.
  const std::filesystem::path former = home + "/data/app.quillmoor.desktop";
  const std::filesystem::path current = home + "/data/app.quillmoor.desktop-webview";
  std::filesystem::create_directories(former);
  for (const auto& entry : std::filesystem::directory_iterator(current))
    std::filesystem::rename(entry.path(), former / entry.path().filename());
  // Removes only an empty folder, so it also confirms that everything was moved; the reading run
  // then starts with the former location alone.
  std::filesystem::remove(current);

  const Child reader = run_child("read", home);
  ASSERT_TRUE(g_spawn_check_wait_status(reader.status, nullptr)) << reader.err;
  expect_everything_kept(reader);
  // Kept values alone would not prove a move: the storage must be in the current folder and gone
  // from the former one.
  EXPECT_TRUE(std::filesystem::exists(current / "storage"));
  EXPECT_FALSE(std::filesystem::exists(former / "storage"));
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

}  // namespace
}  // namespace qm::e2e
