// Names for downloads: never over an existing file, never outside the folder.
#include "core/page/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// Runs unique_download_path over tables of a suggested name, the paths already taken and the path
// expected back. A row's taken set stands in for the disk through the exists callback, so no file
// is touched. The callback is asked about whole paths, folder included, which is why the taken
// entries start with /dl/. The last test swaps the table for a callback that says yes to
// everything, which drives the search to its end.
struct Case {
  std::string suggested;
  std::set<std::string> taken;
  std::string expected;
};

TEST(DownloadName, FirstFreeNameInTheFolder) {
  const std::vector<Case> cases{
      {"backup.json", {}, "/dl/backup.json"},
      {"backup.json", {"/dl/backup.json"}, "/dl/backup (1).json"},
      {"backup.json", {"/dl/backup.json", "/dl/backup (1).json"}, "/dl/backup (2).json"},
      {"notes", {"/dl/notes"}, "/dl/notes (1)"},
      {".hidden", {"/dl/.hidden"}, "/dl/.hidden (1)"},
      {"../../etc/passwd", {}, "/dl/passwd"},
      {"C:\\Users\\x\\evil.txt", {}, "/dl/evil.txt"},
      {"..", {}, "/dl/download"},
      {"", {}, "/dl/download"},
      {"a\nb\x01.md", {}, "/dl/ab.md"},
  };
  for (const auto& c : cases) {
    const auto exists = [&](const std::string& path) { return c.taken.contains(path); };
    EXPECT_EQ(unique_download_path("/dl", c.suggested, exists).value(), c.expected) << c.suggested;
  }
}

// "字" is three bytes of UTF-8: 84 of them and ".md" make a name of exactly 255 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(DownloadName, EveryNameFitsAFileSystemAndKeepsWholeCharacters) {
  const std::string full = repeat("字", 84) + ".md";
  // Worked sizes: the number takes 4 bytes and the ending 3, leaving 248 of 255; 82 characters of
  // 3 bytes fill 246, an 83rd would need 249. The tree is 4 bytes: 255 less 5 for ".html" leaves
  // 250, so 62 trees (248) fit. An ending too long to keep whole, as in the last row, is itself
  // cut at the end.
  const std::vector<Case> cases{
      {full, {}, "/dl/" + full},
      // The number takes the room of two characters: both go whole, none is split.
      {full, {"/dl/" + full}, "/dl/" + repeat("字", 82) + " (1).md"},
      {repeat("字", 90) + ".md", {}, "/dl/" + full},
      {repeat("🌳", 70) + ".html", {}, "/dl/" + repeat("🌳", 62) + ".html"},
      {repeat("a", 300), {}, "/dl/" + repeat("a", 255)},
      {"x." + repeat("b", 300), {}, "/dl/x." + repeat("b", 253)},
  };
  for (const auto& c : cases) {
    const auto exists = [&](const std::string& path) { return c.taken.contains(path); };
    const auto path = unique_download_path("/dl", c.suggested, exists);
    ASSERT_TRUE(path.is_ok()) << c.suggested;
    EXPECT_EQ(path.value(), c.expected) << c.suggested;
    // The 4 bytes taken off are "/dl/": the limit holds for the name alone, not for the path.
    EXPECT_LE(path.value().size() - 4, kMaxFileNameBytes) << c.suggested;
  }
}

TEST(DownloadName, EveryNameTakenFailsInsteadOfThrowing) {
  int asked = 0;
  // Counts each question and answers yes, since the count is above zero from the first call on.
  const auto taken = [&](const std::string&) { return ++asked > 0; };
  const auto path = unique_download_path("/dl", "notes.json", taken);
  ASSERT_FALSE(path.is_ok());
  EXPECT_EQ(path.error_message(), "no free file name for notes.json in /dl");
  EXPECT_EQ(asked, kMaxDownloadNameTries + 1);
}

}  // namespace
}  // namespace qm
