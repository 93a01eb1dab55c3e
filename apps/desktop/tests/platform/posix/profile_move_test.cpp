// The web view's profile moves out of the application's data folder once, whole or not at all.
#include "platform/posix/profile_move.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparing with a non-empty text also proves that the
// file is there.
std::string text_of(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  // With the error code a missing folder gives an empty set instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

// An earlier build's profile: its database, local storage, and a file of the page's own.
struct OldProfile {
  // Members are initialised in the order they are declared, and both paths below are built from
  // this one, so it has to stay first.
  testing::TempHome temp;
  fs::path old_folder = temp.root() / "app";
  fs::path new_folder = temp.root() / "app-webview";
  OldProfile() {
    fs::create_directories(old_folder / "storage" / "origin");
    fs::create_directories(old_folder / "localstorage");
    fs::create_directories(old_folder / "databases" / "indexeddb");
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before a test moves the folder.
    std::ofstream(old_folder / "storage" / "origin" / "IndexedDB.sqlite3") << "notes";
    std::ofstream(old_folder / "localstorage" / "ls") << "prefs";
    std::ofstream(old_folder / "databases" / "indexeddb" / "db") << "older";
    std::ofstream(old_folder / "page-file.md") << "mine";
  }
  void expect_old_profile_whole() const {
    EXPECT_EQ(text_of(old_folder / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
    EXPECT_EQ(text_of(old_folder / "localstorage" / "ls"), "prefs");
    EXPECT_EQ(text_of(old_folder / "databases" / "indexeddb" / "db"), "older");
    EXPECT_EQ(text_of(old_folder / "page-file.md"), "mine");
  }
};

TEST(WebProfileMove, MovesTheWholeProfileAndLeavesThePagesFiles) {
  OldProfile profile;
  const ProfileMove moved = move_web_profile(profile.old_folder, profile.new_folder);
  EXPECT_EQ(moved.folder, profile.new_folder.string());
  EXPECT_EQ(moved.notice, "");
  EXPECT_EQ(text_of(profile.new_folder / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
  EXPECT_EQ(text_of(profile.new_folder / "databases" / "indexeddb" / "db"), "older");
  // The profile's emptied folders must be gone too, not just their files.
  EXPECT_EQ(names_in(profile.old_folder), std::set<std::string>{"page-file.md"});
  EXPECT_FALSE(fs::exists(profile.new_folder.string() + ".moving"));
  // The mask keeps only the read, write and execute bits, which must be 0700: the owner alone may
  // enter the profile.
  EXPECT_EQ(fs::status(profile.new_folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(WebProfileMove, AnEntryThatCannotMovePutsEverythingBackAndSaysWhy) {
  // Each entry in turn refuses to move, and then the last step, the staging folder's rename.
  for (const std::string refusing : {"databases", "localstorage", "storage", "app-webview.moving"}) {
    OldProfile profile;
    int renames = 0;
    ProfileMoveSteps steps;
    steps.rename = [&](const fs::path& from, const fs::path& to) {
      ++renames;
      // Only the source's name is compared. The refusing entry never reached the staging folder,
      // so moving the others back does not meet this error, and what was moved before the failure
      // can be restored.
      if (from.filename() == refusing) return std::make_error_code(std::errc::operation_not_permitted);
      return rename_entry(from, to);
    };
    const ProfileMove moved = move_web_profile(profile.old_folder, profile.new_folder, steps);
    EXPECT_EQ(moved.folder, profile.old_folder.string()) << refusing;
    // When the last rename fails, the notice names the final folder, app-webview, and not the
    // staging folder with its ".moving" ending.
    EXPECT_EQ(moved.notice, "The data folder could not be moved (" +
                                (refusing == "app-webview.moving" ? "app-webview" : refusing) +
                                ": Operation not permitted); quillmoor keeps using the old one.")
        << refusing;
    profile.expect_old_profile_whole();
    EXPECT_FALSE(fs::exists(profile.new_folder)) << refusing;
    EXPECT_FALSE(fs::exists(profile.new_folder.string() + ".moving")) << refusing;
    // Shows that the move went through the rename given here; otherwise the refusal would never
    // have been put to the test.
    EXPECT_GT(renames, 0) << refusing;
  }
}

TEST(WebProfileMove, AMoveThatAKillInterruptedIsPutBackAndDoneAgain) {
  OldProfile profile;
  const fs::path staging = profile.new_folder.string() + ".moving";
  // This is the state a killed move leaves: storage already in the staging folder, the other
  // entries still in the old one, and no new folder yet.
  fs::create_directories(staging);
  fs::rename(profile.old_folder / "storage", staging / "storage");

  const ProfileMove moved = move_web_profile(profile.old_folder, profile.new_folder);
  EXPECT_EQ(moved.folder, profile.new_folder.string()) << moved.notice;
  EXPECT_EQ(text_of(profile.new_folder / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
  // This entry had not moved before the interruption, so the second run has to bring both halves
  // together in one profile.
  EXPECT_EQ(text_of(profile.new_folder / "localstorage" / "ls"), "prefs");
  EXPECT_FALSE(fs::exists(staging));
}

TEST(WebProfileMove, WithBothProfilesTheNewOneStaysAndTheOldOneLeavesThePagesReach) {
  OldProfile profile;
  fs::create_directories(profile.new_folder / "storage");
  std::ofstream(profile.new_folder / "storage" / "db") << "current";
  ProfileMoveSteps steps;
  // A fixed day makes the retired folder's name predictable; the same steps serve the second move
  // below.
  steps.today = "2026-12-17";
  const fs::path retired = profile.old_folder.string() + "-former-profile-2026-12-17";

  const ProfileMove moved = move_web_profile(profile.old_folder, profile.new_folder, steps);
  EXPECT_EQ(moved.folder, profile.new_folder.string());
  EXPECT_EQ(moved.notice, "");
  EXPECT_EQ(text_of(profile.new_folder / "storage" / "db"), "current");
  // Nothing of the old profile is merged in: localstorage and databases would show up here beside
  // storage.
  EXPECT_EQ(names_in(profile.new_folder), std::set<std::string>{"storage"});
  EXPECT_EQ(names_in(profile.old_folder), std::set<std::string>{"page-file.md"});
  EXPECT_EQ(text_of(retired / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
  EXPECT_EQ(text_of(retired / "localstorage" / "ls"), "prefs");

  // An older build ran again the same day: its profile gets a name of its own.
  fs::create_directories(profile.old_folder / "storage");
  std::ofstream(profile.old_folder / "storage" / "stale") << "stale";
  EXPECT_EQ(move_web_profile(profile.old_folder, profile.new_folder, steps).folder,
            profile.new_folder.string());
  // The day's plain name is taken by the first retired profile, so the second gets "-2" at its
  // end.
  EXPECT_EQ(text_of(fs::path(retired.string() + "-2") / "storage" / "stale"), "stale");
  EXPECT_EQ(text_of(profile.new_folder / "storage" / "db"), "current");
}

TEST(WebProfileMove, ANewFolderThatCannotBeMadeKeepsTheOldOne) {
  OldProfile profile;
  // The new folder's parent is a file.
  std::ofstream(profile.temp.root() / "blocked") << "";
  // A folder cannot be created below a regular file, so the move fails before it has a place to
  // put anything.
  const fs::path new_folder = profile.temp.root() / "blocked" / "profile";
  const ProfileMove moved = move_web_profile(profile.old_folder, new_folder);
  EXPECT_EQ(moved.folder, profile.old_folder.string());
  // Only the start is compared, since the reason in the brackets depends on which step fails and
  // on the system's wording.
  EXPECT_TRUE(moved.notice.starts_with("The data folder could not be moved (")) << moved.notice;
  profile.expect_old_profile_whole();
}

}  // namespace
}  // namespace qm
