// A picked folder is copied for the page without throwing, whatever changes in it meanwhile, and
// nothing outside it is ever read.
#include "platform/posix/folder_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Every file below `folder`, by its path below it, with its text.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> found;
  // Linked folders are not entered. The iterator throws when the folder is missing, so a caller
  // must know that the target was made.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // This check follows links, so a link to a file that ended up in the copy would be listed here
    // with the text it points to.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    found[entry.path().lexically_relative(folder).string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return found;
}

TEST(FolderCopy, CopiesTheNotesAndNamesTheLinksItLeavesAlone) {
  testing::TempHome temp;
  temp.file("Vault/a.md", "# a");
  temp.file("Vault/Projects/b.md", "# b");
  temp.file("Vault/Projects/2024/c.md", "# c");
  temp.file("Vault/.obsidian/app.json", "{}");
  temp.file("Vault/.hidden.md", "hidden");
  temp.file("outside/secret.md", "secret");
  fs::create_symlink(temp.root() / "outside/secret.md", temp.root() / "Vault/linked.md");
  fs::create_directory_symlink(temp.root() / "outside", temp.root() / "Vault/Projects/linked-folder");
  // Opening a pipe for reading normally waits for a writer, so a copy that tried to read this one
  // could hang.
  ASSERT_EQ(::mkfifo(temp.path("Vault/pipe").c_str(), 0600), 0);

  const fs::path target = temp.root() / "mirror/1/Vault";
  const auto copy = copy_folder(temp.root() / "Vault", target);
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  // The three are a.md, b.md and c.md. The two dot names and the pipe are left out without being
  // counted as skipped.
  EXPECT_EQ(copy.value().copied, 3U);
  EXPECT_EQ(copy.value().skipped, 0U);
  EXPECT_EQ(files_below(target),
            (std::map<std::string, std::string>{
                {"a.md", "# a"}, {"Projects/b.md", "# b"}, {"Projects/2024/c.md", "# c"}}));
  // Links are reported with the picked folder's own name in front, unlike the paths from
  // files_below. Comparing sets keeps the test free of the order in which the folder is listed.
  EXPECT_EQ(std::set<std::string>(copy.value().links.begin(), copy.value().links.end()),
            (std::set<std::string>{"Vault/linked.md", "Vault/Projects/linked-folder"}));
  EXPECT_TRUE(copy.value().renamed.empty());
  EXPECT_TRUE(copy.value().too_deep.empty());
}

TEST(FolderCopy, NothingToCopyIsACopyOfNothing) {
  struct Case {
    const char* name;
    int links;
  };
  for (const Case c : {Case{"empty", 0}, Case{"links only", 3}}) {
    testing::TempHome temp;
    temp.folder("Vault");
    temp.file("notes/n.md", "# n");
    for (int i = 0; i < c.links; ++i)
      fs::create_symlink(temp.root() / "notes/n.md", temp.root() / ("Vault/n" + std::to_string(i) + ".md"));
    const auto copy = copy_folder(temp.root() / "Vault", temp.root() / "mirror/Vault");
    ASSERT_TRUE(copy.is_ok()) << c.name << ": " << copy.error_message();
    EXPECT_EQ(copy.value().copied, 0U) << c.name;
    EXPECT_EQ(copy.value().links.size(), static_cast<std::size_t>(c.links)) << c.name;
    // An empty result also shows that the target folder was made, since listing a missing one
    // would throw.
    EXPECT_TRUE(files_below(temp.root() / "mirror/Vault").empty()) << c.name;
  }
}

TEST(FolderCopy, NamesThatAreNotUtf8AreCopiedUnderReadableOnes) {
  testing::TempHome temp;
  // This name and the next look alike once read, but their bytes differ, so both can lie in one
  // folder. The file system under the temporary folder has to accept names that are not UTF-8.
  temp.file("Vault/caf\xE9.md", "latin-1");
  temp.file("Vault/caf\u00e9.md", "utf-8");
  temp.file("Vault/Z\xFCrich/notes.md", "in a latin-1 folder");
  const auto copy = copy_folder(temp.root() / "Vault", temp.root() / "mirror/Vault");
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  EXPECT_EQ(copy.value().copied, 3U);
  // The readable name keeps its own; the other is numbered.
  EXPECT_EQ(files_below(temp.root() / "mirror/Vault"),
            (std::map<std::string, std::string>{{"caf\u00e9.md", "utf-8"},
                                                {"caf\u00e9 (2).md", "latin-1"},
                                                {"Z\u00fcrich/notes.md", "in a latin-1 folder"}}));
  std::map<std::string, std::string> renamed;
  for (const auto& entry : copy.value().renamed) renamed[entry.from] = entry.to;
  // The old names carry the escape as visible text, a backslash followed by xE9. A renamed folder
  // gives one entry of its own; notes.md inside it keeps its name and is not listed.
  EXPECT_EQ(renamed, (std::map<std::string, std::string>{{"Vault/caf\\xE9.md", "Vault/caf\u00e9 (2).md"},
                                                         {"Vault/Z\\xFCrich", "Vault/Z\u00fcrich"}}));
}

// Makes `levels` folders of `name` below `base`, by descriptors: the path soon passes what a path may be.
void nest(const fs::path& base, const std::string& name, int levels, const std::string& note) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels; ++i) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    // Just one descriptor stays open however deep the nesting goes, and each call names a single
    // folder relative to it, so the length of the full path never matters.
    fd = next;
  }
  const int file = ::openat(fd, "deep.md", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(::write(file, note.data(), note.size()), static_cast<ssize_t>(note.size()));
  ::close(file);
  ::close(fd);
}

TEST(FolderCopy, FoldersNestedTooDeepAreLeftOutByNameAndTheRestIsCopied) {
  struct Case {
    const char* name;
    std::string folder;
    int levels;
    FolderCopyLimits limits;
    std::size_t named_at;  // the level of the folder named as too deep
  };
  const Case cases[] = {
      // 30 folders of 200 letters pass the 4,095 bytes a path may have at the 19th level.
      {"past the path limit", std::string(200, 'd'), 30, {}, 19},
      {"past the levels kept open", "d", 12, {.max_depth = 10}, 10},
  };
  for (const auto& c : cases) {
    testing::TempHome temp;
    temp.file("Vault/top.md", "# top");
    temp.file("Vault/Projects/b.md", "# b");
    temp.folder("Vault/Deep");
    nest(temp.root() / "Vault/Deep", c.folder, c.levels, "# deep");
    const fs::path target = temp.root() / "mirror/1/Vault";
    const auto copy = copy_folder(temp.root() / "Vault", target, c.limits);
    ASSERT_TRUE(copy.is_ok()) << c.name << ": " << copy.error_message();
    // Only top.md and b.md count; deep.md lies below the cut.
    EXPECT_EQ(copy.value().copied, 2U) << c.name;
    // One entry stands for the whole branch: the folders below the first one that is too deep are
    // not named as well.
    ASSERT_EQ(copy.value().too_deep.size(), 1U) << c.name;
    std::string named = "Vault/Deep";
    // With max_depth 10, Deep is the first level below Vault and the ninth "d" the tenth, so the
    // tenth "d" is the first folder past the limit and the name ends in ten times "/d".
    for (std::size_t level = 1; level <= c.named_at; ++level) named += "/" + c.folder;
    EXPECT_EQ(copy.value().too_deep.front(), named) << c.name;
    EXPECT_EQ(files_below(target).count("top.md"), 1U) << c.name;
    EXPECT_EQ(files_below(target).count("Projects/b.md"), 1U) << c.name;
  }
}

TEST(FolderCopy, RefusesAFolderOverTheLimitsWhileListingAndCopiesNothing) {
  struct Case {
    const char* name;
    FolderCopyLimits limits;
    std::size_t file_size;
    const char* refusal;  // nullptr: copied
  };
  // Each case has six files of file_size bytes at the top and ten one-byte files in folders, 16 in
  // all. With file_size 10 that makes 6 * 10 + 10 = 70 bytes, which a limit of 70 still admits.
  // The refused cases pass their limit with the six top files alone: six files against 5, 60 bytes
  // against 59, and 1.5 MiB against 1 MiB.
  const Case cases[] = {
      {"files at the limit", {.max_files = 16}, 1, nullptr},
      {"one file over", {.max_files = 5}, 1, "The folder holds more than 5 files; pick a smaller one."},
      {"bytes at the limit", {.max_bytes = 70}, 10, nullptr},
      {"bytes over",
       {.max_bytes = 59},
       10,
       "The folder holds more than 59 bytes of files; pick a smaller one."},
      {"a MiB over",
       {.max_bytes = 1 << 20},
       (1 << 20) / 4,
       "The folder holds more than 1 MiB of files; pick a smaller one."},
  };
  for (const auto& c : cases) {
    testing::TempHome temp;
    // Six files and ten folders beside them that a refused copy never lists.
    for (int i = 0; i < 6; ++i)
      temp.file("Vault/" + std::to_string(i) + ".md", std::string(c.file_size, 'x'));
    for (int i = 0; i < 10; ++i) temp.file("Vault/z" + std::to_string(i) + "/n.md", "x");
    int listed = 0;
    FolderCopyWatch watch;
    watch.listed_folder = [&] { ++listed; };
    const fs::path target = temp.root() / "mirror/Vault";
    const auto copy = copy_folder(temp.root() / "Vault", target, c.limits, watch);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(copy.is_ok()) << c.name << ": " << copy.error_message();
      continue;
    }
    EXPECT_EQ(copy.error_message(), c.refusal) << c.name;
    // The refusal comes before the target is made, so there is nothing to clear away.
    EXPECT_FALSE(fs::exists(target)) << c.name;
    // Only the picked folder itself was listed; going through the ten subfolders as well would
    // raise the count to 11.
    EXPECT_EQ(listed, 1) << c.name << ": the listing went on past the limit";
  }
}

TEST(FolderCopy, APickedFolderThatCannotBeReadIsRefusedWithTheReason) {
  testing::TempHome temp;
  // The two functions word a missing folder differently, "read" here and "opened" in
  // resolve_picked_folder below, so the text tells which of them refused.
  EXPECT_EQ(copy_folder(temp.root() / "missing", temp.root() / "mirror/missing").error_message(),
            "The folder could not be read: No such file or directory.");
  temp.file("a.md", "# a");
  const std::pair<fs::path, const char*> refused[] = {
      {temp.root() / "a.md", "The picked item is not a folder."},
      {temp.root() / "nowhere", "The folder could not be opened: No such file or directory."},
  };
  for (const auto& [path, reason] : refused) EXPECT_EQ(resolve_picked_folder(path).error_message(), reason);
}

TEST(FolderCopy, ALinkAsThePickedFolderIsFollowed) {
  testing::TempHome temp;
  temp.file("data/notes/a.md", "# a");
  fs::create_directory_symlink(temp.root() / "data/notes", temp.root() / "Notes");
  const auto resolved = resolve_picked_folder(temp.root() / "Notes");
  ASSERT_TRUE(resolved.is_ok()) << resolved.error_message();
  // Both sides are canonical because the temporary folder's own path may run through a link.
  EXPECT_EQ(resolved.value(), fs::canonical(temp.root() / "data/notes"));
  const auto copy = copy_folder(resolved.value(), temp.root() / "mirror/Notes");
  ASSERT_TRUE(copy.is_ok()) << copy.error_message();
  EXPECT_EQ(files_below(temp.root() / "mirror/Notes"), (std::map<std::string, std::string>{{"a.md", "# a"}}));
}

TEST(FolderCopy, AStoppedCopyEndsWithoutCopyingTheRest) {
  testing::TempHome temp;
  for (int i = 0; i < 20; ++i) temp.file("Vault/n" + std::to_string(i) + ".md", "# n");
  std::atomic<bool> stop{false};
  FolderCopyWatch watch;
  watch.stop = &stop;
  watch.progress = [&](std::size_t copied) {
    // The flag is raised from within the progress call for the fifth file, so it has to be looked
    // at again before the sixth is copied.
    if (copied == 5) stop = true;
  };
  const auto copy = copy_folder(temp.root() / "Vault", temp.root() / "mirror/Vault", {}, watch);
  EXPECT_EQ(copy.error_message(), kFolderCopyStopped);
  // The files copied before the stop stay in the target; removing them is left to the caller.
  EXPECT_EQ(files_below(temp.root() / "mirror/Vault").size(), 5U);
}

// A subfolder swapped for a link to a folder outside, after it was listed and before (or while) it
// is copied: the copy never reads through the link.
TEST(FolderCopy, ASubfolderSwappedForALinkIsNeverReadThrough) {
  testing::TempHome temp;
  temp.file("outside/secret.md", "SECRET");
  temp.file("outside/deeper/secret.md", "SECRET");
  // The fixed seed repeats the same delays in every run, though the threads may still interleave
  // differently.
  std::mt19937 random(41);
  for (int round = 0; round < 60; ++round) {
    const fs::path vault = temp.root() / ("Vault" + std::to_string(round));
    // The same names as outside, so that a copy read through a link would look like the real one.
    for (const char* name :
         {"a.md", "sub/secret.md", "sub/deeper/secret.md", "sub/deeper/c.md", "other/d.md"})
      temp.file(vault.filename().string() + "/" + name, "mine");
    // Even rounds swap the upper folder and odd ones the nested folder. Every third round swaps at
    // a fixed point, so of the 60 rounds 20 are exact, ten for each folder, and 40 are races.
    const fs::path swapped = round % 2 == 0 ? vault / "sub" : vault / "sub/deeper";
    const fs::path outside = round % 2 == 0 ? temp.root() / "outside" : temp.root() / "outside/deeper";
    const auto swap = [&] {
      std::error_code ignored;
      // The swap takes two steps, so a racing copy may find the real folder, the link or nothing
      // at all. Errors are ignored because the test judges only what was copied.
      fs::rename(swapped, swapped.string() + ".moved", ignored);
      fs::create_directory_symlink(outside, swapped, ignored);
    };
    FolderCopyWatch watch;
    std::thread racer;
    std::atomic<bool> done{false};
    if (round % 3 == 0) {
      // Right before the copy opens that folder.
      watch.before_folder = [&](const fs::path& relative) {
        if (vault / relative == swapped) swap();
      };
    } else {
      // From another thread, at a random moment, back and forth while the copy runs.
      racer = std::thread([&, delay = std::uniform_int_distribution<int>(0, 300)(random)] {
        // The delay was drawn when the lambda was created, on the test's thread, so the generator
        // is never shared between threads.
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        while (!done) {
          swap();
          std::error_code ignored;
          // This removes the link itself, not the folder it points to. Should the real folder be
          // in its place, the call fails because that folder is not empty.
          fs::remove(swapped, ignored);
          fs::rename(swapped.string() + ".moved", swapped, ignored);
        }
      });
    }
    const fs::path target = temp.root() / ("mirror" + std::to_string(round)) / "Vault";
    const auto copy = copy_folder(vault, target, {}, watch);
    done = true;
    // The thread uses this round's locals by reference, and destroying a joinable thread ends the
    // program, so it is joined before an ASSERT can leave the test.
    if (racer.joinable()) racer.join();
    ASSERT_TRUE(copy.is_ok()) << round << ": " << copy.error_message();
    for (const auto& [path, text] : files_below(target)) EXPECT_EQ(text, "mine") << round << ": " << path;
    // Only files outside the swapped folder are sure to arrive; those inside it may rightly be
    // missing from the copy.
    EXPECT_EQ(files_below(target).count("a.md"), 1U) << round;
  }
}

}  // namespace
}  // namespace qm
