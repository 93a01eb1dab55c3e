// Names for downloads: never over an existing file, never outside the folder.
#include "core/page/download_name.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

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

TEST(DownloadName, EveryNameTakenFailsInsteadOfThrowing) {
  int asked = 0;
  const auto taken = [&](const std::string&) { return ++asked > 0; };
  const auto path = unique_download_path("/dl", "notes.json", taken);
  ASSERT_FALSE(path.is_ok());
  EXPECT_EQ(path.error_message(), "no free file name for notes.json in /dl");
  EXPECT_EQ(asked, kMaxDownloadNameTries + 1);
}

}  // namespace
}  // namespace qm
