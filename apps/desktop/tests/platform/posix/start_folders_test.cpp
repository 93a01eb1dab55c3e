// The folders the web view needs are made before it starts, or found unusable with the reason.
#include "platform/posix/start_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(StartFolders, MakesTheFoldersOfAFreshHome) {
  testing::TempHome home;
  const auto folders =
      prepare_start_folders(home.path(".local/share/id"), home.path(".local/share/id-webview"),
                            home.path(".cache/id"), home.path(".config"));
  ASSERT_TRUE(folders.is_ok()) << folders.error_message();
  EXPECT_EQ(folders.value().data, home.path(".local/share/id-webview"));
  EXPECT_EQ(folders.value().cache, home.path(".cache/id"));
  EXPECT_EQ(folders.value().pick_mirror, home.path(".cache/id/folder-picks"));
  EXPECT_TRUE(folders.value().picks_refused.empty());
  EXPECT_TRUE(folders.value().temporary_cache_home.empty());
  EXPECT_TRUE(folders.value().temporary_config_home.empty());
  for (const char* made : {".local/share/id-webview", ".cache/id/folder-picks"}) {
    struct stat info {};
    ASSERT_EQ(::stat(home.path(made).c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    // st_mode also holds the file type, so the mask keeps the permission bits alone. A group or
    // other bit left on would make this differ from 0700, which is owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700U) << made;
  }
}

// A file where a folder should be: only the data folder ends the start; the rest has stand-ins.
TEST(StartFolders, AFileWhereAFolderShouldBe) {
  // The defaults describe a start that loses nothing, so a row spells out just what its file
  // spoils. `{".cache/id", nullptr, false, true}` reads: the start goes on, folders cannot be
  // picked, the cache moves to a temporary home.
  struct Case {
    const char* file;
    const char* failure;  // nullptr: the start goes on
    bool picks = true;    // folders can be picked
    bool temporary_cache = false;
    bool temporary_config = false;
  };
  // How deep the file lies decides the loss. At .cache or .cache/id the whole cache moves to a
  // temporary home; at .cache/id/folder-picks the cache stays and just the picking is lost.
  const Case cases[] = {
      {".local/share",
       "the notes cannot be kept in {}/.local/share/id-webview: {}/.local/share is not a folder"},
      {".local/share/id-webview",
       "the notes cannot be kept in {}/.local/share/id-webview: {}/.local/share/id-webview is not a folder"},
      {".cache", nullptr, false, true},
      {".cache/id", nullptr, false, true},
      {".cache/id/folder-picks", nullptr, false},
      {".config", nullptr, true, false, true},
  };
  for (const auto& c : cases) {
    testing::TempHome home;
    home.file(c.file, "not a folder");
    const auto folders =
        prepare_start_folders(home.path(".local/share/id"), home.path(".local/share/id-webview"),
                              home.path(".cache/id"), home.path(".config"));
    if (c.failure != nullptr) {
      std::string expected = c.failure;
      // The search starts over after each replacement, so the loop ends because the home's path
      // holds no {} of its own.
      for (std::size_t at; (at = expected.find("{}")) != std::string::npos;)
        expected.replace(at, 2, home.root().string());
      EXPECT_EQ(folders.error_message(), expected) << c.file;
      continue;
    }
    ASSERT_TRUE(folders.is_ok()) << c.file << ": " << folders.error_message();
    const StartFolders& got = folders.value();
    EXPECT_EQ(got.pick_mirror.empty(), !c.picks) << c.file;
    if (!c.picks) {
      EXPECT_NE(got.picks_refused.find("Folders cannot be imported: "), std::string::npos)
          << got.picks_refused;
      // The reason has to name the very path that is blocked, so the user can find the file and
      // move it.
      EXPECT_NE(got.picks_refused.find(home.path(c.file) + " is not a folder"), std::string::npos)
          << got.picks_refused;
    }
    EXPECT_EQ(got.temporary_cache_home.empty(), !c.temporary_cache) << c.file;
    EXPECT_EQ(got.temporary_config_home.empty(), !c.temporary_config) << c.file;
    // Whatever is named is a folder there, for the sandbox refuses any other.
    for (const std::string& named :
         {got.data, got.cache, got.pick_mirror, got.temporary_cache_home, got.temporary_config_home}) {
      // An empty name means that folder is not in use, so it is passed over.
      if (!named.empty()) EXPECT_TRUE(fs::is_directory(named)) << c.file << ": " << named;
    }
    if (c.temporary_cache) EXPECT_EQ(fs::path(got.cache).parent_path(), got.temporary_cache_home) << c.file;
    for (const std::string& temporary : {got.temporary_cache_home, got.temporary_config_home}) {
      // The error code overload keeps a failed removal from throwing and ending the remaining
      // cases.
      std::error_code ignored;
      if (!temporary.empty()) fs::remove_all(temporary, ignored);
    }
  }
}

}  // namespace
}  // namespace qm
