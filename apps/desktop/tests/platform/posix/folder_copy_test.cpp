// A picked folder is copied for the page without throwing, whatever changes in it meanwhile.
#include "platform/posix/folder_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A folder tree in memory that the test can change between the listing and the copy.
class FakeFolders final : public FolderAccess {
 public:
  std::map<fs::path, std::vector<FolderEntry>> folders;
  std::set<fs::path> gone_before_copy;  // listed, then removed before the copy reaches them
  std::set<fs::path> made;
  std::map<fs::path, fs::path> copied;  // to → from
  int lists = 0;

  std::error_code list(const fs::path& folder, std::vector<FolderEntry>& entries) override {
    ++lists;
    const auto it = folders.find(folder);
    if (it == folders.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    entries = it->second;
    return {};
  }
  std::error_code make_folder(const fs::path& folder) override {
    made.insert(folder);
    return {};
  }
  std::error_code copy_file(const fs::path& from, const fs::path& to, std::uintmax_t& bytes) override {
    if (gone_before_copy.count(from) != 0) return std::make_error_code(std::errc::no_such_file_or_directory);
    bytes = size_of(from);
    copied[to] = from;
    return {};
  }

 private:
  std::uintmax_t size_of(const fs::path& file) const {
    for (const auto& entry : folders.at(file.parent_path()))
      if (entry.name == file.filename()) return entry.size;
    return 0;
  }
};

FolderEntry file(std::string name, std::uintmax_t size = 1) {
  return {std::move(name), EntryKind::File, size};
}
FolderEntry folder(std::string name) { return {std::move(name), EntryKind::Folder, 0}; }

TEST(FolderCopy, CopiesFilesAndFoldersButNoHiddenLinkedOrSpecialEntries) {
  FakeFolders fake;
  fake.folders["/v"] = {file("a.md"),
                        folder("Projects"),
                        folder(".obsidian"),
                        file(".hidden.md"),
                        {"link.md", EntryKind::Link, 0},
                        {"pipe", EntryKind::Special, 0}};
  fake.folders["/v/Projects"] = {file("b.md"), folder("2024")};
  fake.folders["/v/Projects/2024"] = {file("c.md")};
  fake.folders["/v/.obsidian"] = {file("app.md")};

  const auto copy = copy_folder("/v", "/t/v", {}, fake);
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  EXPECT_EQ(copy.value().copied, 3U);
  EXPECT_EQ(copy.value().skipped, 0U);
  EXPECT_EQ(fake.copied,
            (std::map<fs::path, fs::path>{{"/t/v/a.md", "/v/a.md"},
                                          {"/t/v/Projects/b.md", "/v/Projects/b.md"},
                                          {"/t/v/Projects/2024/c.md", "/v/Projects/2024/c.md"}}));
  EXPECT_EQ(fake.made, (std::set<fs::path>{"/t/v", "/t/v/Projects", "/t/v/Projects/2024"}));
}

TEST(FolderCopy, SkipsAndCountsWhatVanishesOrCannotBeRead) {
  FakeFolders fake;
  fake.folders["/v"] = {
      file("a.md"), file("tmp.swp"), folder("gone"), {"locked.md", EntryKind::Unreadable, 0}, file("b.md")};
  // "gone" is listed as a folder but is no longer there when its turn comes.
  fake.gone_before_copy = {"/v/tmp.swp"};

  const auto copy = copy_folder("/v", "/t/v", {}, fake);
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  EXPECT_EQ(copy.value().copied, 2U);
  EXPECT_EQ(copy.value().skipped, 3U);
  EXPECT_EQ(fake.copied.count("/t/v/tmp.swp"), 0U);
}

TEST(FolderCopy, RefusesAFolderOverTheLimitsWhileListingAndCopiesNothing) {
  struct Case {
    const char* name;
    FolderCopyLimits limits;
    std::uintmax_t file_size;
    const char* refusal;  // nullptr: copied
  };
  const Case cases[] = {
      {"files at the limit", {6, 1000}, 1, nullptr},
      {"one file over", {5, 1000}, 1, "The folder holds more than 5 files; pick a smaller one."},
      {"the default file limit", {}, 1, nullptr},
      {"bytes at the limit", {100, 60}, 10, nullptr},
      {"bytes over", {100, 59}, 10, "The folder holds more than 59 bytes of files; pick a smaller one."},
      {"a GiB over",
       {100, std::uintmax_t{1} << 30},
       std::uintmax_t{200} << 20,
       "The folder holds more than 1 GiB of files; pick a smaller one."},
  };
  for (const auto& c : cases) {
    FakeFolders fake;
    // Six files, two in each of three folders, and ten more folders after them that a refused
    // copy never lists.
    fake.folders["/v"] = {folder("a"), folder("b"), folder("c")};
    for (const char* name : {"a", "b", "c"}) {
      fake.folders[fs::path("/v") / name] = {file("1.md", c.file_size), file("2.md", c.file_size)};
    }
    for (int i = 0; i < 10; ++i) {
      const std::string name = "z" + std::to_string(i);
      fake.folders["/v"].insert(fake.folders["/v"].begin(), folder(name));
      fake.folders[fs::path("/v") / name] = {};
    }
    const auto copy = copy_folder("/v", "/t/v", c.limits, fake);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(copy.is_ok()) << c.name << ": " << copy.error_message();
      EXPECT_EQ(copy.value().copied, 6U) << c.name;
      continue;
    }
    EXPECT_EQ(copy.error_message(), c.refusal) << c.name;
    EXPECT_TRUE(fake.made.empty()) << c.name;
    EXPECT_TRUE(fake.copied.empty()) << c.name;
    EXPECT_LT(fake.lists, 14) << c.name << ": the listing went on past the limit";
  }
}

TEST(FolderCopy, APickedFolderThatCannotBeListedIsRefusedWithTheReason) {
  FakeFolders fake;
  const auto copy = copy_folder("/missing", "/t/missing", {}, fake);
  EXPECT_EQ(copy.error_message(), "The folder could not be read: No such file or directory.");
  EXPECT_TRUE(fake.made.empty());
}

// The same on disk: the picked folder is a link, and inside it a link, a pipe and a file that is
// swapped for a link after the listing.
TEST(FolderCopy, OnDiskALinkAsThePickedFolderIsFollowedAndNothingInsideIs) {
  testing::TempHome temp;
  const fs::path data = temp.root() / "data" / "notes";
  const fs::path outside = temp.root() / "outside";
  fs::create_directories(data / "sub");
  fs::create_directories(outside);
  std::ofstream(data / "a.md") << "# a";
  std::ofstream(data / "sub" / "b.md") << "# b";
  std::ofstream(outside / "secret.md") << "secret";
  fs::create_symlink(outside / "secret.md", data / "linked.md");
  fs::create_directory_symlink(outside, data / "linked-folder");
  ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0600), 0);
  const fs::path picked = temp.root() / "Notes";
  fs::create_directory_symlink(data, picked);

  const auto resolved = resolve_picked_folder(picked);
  ASSERT_TRUE(resolved.is_ok()) << resolved.error_message();
  EXPECT_EQ(resolved.value(), fs::canonical(data));
  DiskFolderAccess disk;
  const fs::path target = temp.root() / "mirror" / "Notes";
  const auto copy = copy_folder(resolved.value(), target, {}, disk);
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  EXPECT_EQ(copy.value().copied, 2U);
  std::set<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(target))
    found.insert(entry.path().lexically_relative(target));
  EXPECT_EQ(found, (std::set<fs::path>{"a.md", "sub", "sub/b.md"}));

  // A file swapped for a link between listing and copying is not read through the link.
  std::uintmax_t bytes = 0;
  EXPECT_TRUE(disk.copy_file(data / "linked.md", temp.root() / "copy.md", bytes));
  EXPECT_FALSE(fs::exists(temp.root() / "copy.md"));

  const std::pair<fs::path, const char*> refused[] = {
      {data / "a.md", "The picked item is not a folder."},
      {temp.root() / "nowhere", "The folder could not be opened: No such file or directory."},
  };
  for (const auto& [path, reason] : refused) EXPECT_EQ(resolve_picked_folder(path).error_message(), reason);
}

}  // namespace
}  // namespace qm
