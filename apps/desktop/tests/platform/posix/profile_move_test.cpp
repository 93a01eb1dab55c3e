// The web view's profile moves out of the application's data folder once, without loss.
#include "platform/posix/profile_move.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WebProfileMove, MovesTheProfileOnceAndLeavesThePagesFiles) {
  testing::TempHome temp;
  const fs::path old_folder = temp.root() / "app";
  const fs::path new_folder = temp.root() / "app-profile";
  fs::create_directories(old_folder / "storage" / "origin");
  fs::create_directories(old_folder / "databases" / "indexeddb");
  std::ofstream(old_folder / "storage" / "origin" / "IndexedDB.sqlite3") << "notes";
  std::ofstream(old_folder / "databases" / "indexeddb" / "db") << "older";
  std::ofstream(old_folder / "page-file.md") << "mine";

  EXPECT_EQ(move_web_profile(old_folder, new_folder), new_folder.string());
  EXPECT_EQ(text_of(new_folder / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
  EXPECT_EQ(text_of(new_folder / "databases" / "indexeddb" / "db"), "older");
  EXPECT_FALSE(fs::exists(old_folder / "storage"));
  EXPECT_EQ(text_of(old_folder / "page-file.md"), "mine");

  // A profile left behind later (an older build ran) never replaces the one in use.
  fs::create_directories(old_folder / "storage");
  std::ofstream(old_folder / "storage" / "stale") << "stale";
  EXPECT_EQ(move_web_profile(old_folder, new_folder), new_folder.string());
  EXPECT_EQ(text_of(new_folder / "storage" / "origin" / "IndexedDB.sqlite3"), "notes");
  EXPECT_FALSE(fs::exists(new_folder / "storage" / "stale"));
}

TEST(WebProfileMove, StaysWhereItIsWhenItCannotMove) {
  testing::TempHome temp;
  const fs::path old_folder = temp.root() / "app";
  fs::create_directories(old_folder / "storage");
  std::ofstream(old_folder / "storage" / "db") << "notes";
  // The new folder's parent is a file: it cannot be made.
  std::ofstream(temp.root() / "blocked") << "";
  const fs::path new_folder = temp.root() / "blocked" / "profile";
  EXPECT_EQ(move_web_profile(old_folder, new_folder), old_folder.string());
  EXPECT_EQ(text_of(old_folder / "storage" / "db"), "notes");
}

}  // namespace
}  // namespace qm
