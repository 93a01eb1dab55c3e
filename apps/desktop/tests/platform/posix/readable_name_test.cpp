// Names that are not UTF-8 get names the page can read.
#include "platform/posix/readable_name.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ReadableName, UnreadableNamesAreReadAsWindows1252AndMadeUnique) {
  struct Case {
    std::string bytes;
    std::set<std::string> taken;  // the folder's UTF-8 names
    std::string name;
  };
  const Case cases[] = {
      {"caf\xE9.md", {}, "caf\u00e9.md"},                    // Latin-1 é
      {"caf\xE9.md", {"caf\u00e9.md"}, "caf\u00e9 (2).md"},  // a readable café.md is there already
      {"caf\xE9.md", {"caf\u00e9.md", "caf\u00e9 (2).md"}, "caf\u00e9 (3).md"},
      {"\x93quoted\x94 \x80.md", {}, "\u201cquoted\u201d \u20ac.md"},  // the code page's own 0x80-0x9F
      {"odd\x81.md", {}, "odd\u0081.md"},                              // unassigned in it: the C1 control
      {"Z\xFCrich", {}, "Z\u00fcrich"},                                // a folder name, no extension
      {"\xC3\xA9t\xE9.md", {}, "\u00c3\u00a9t\u00e9.md"},              // half UTF-8 is not UTF-8
      {"\xED\xA0\x80.md", {}, "\u00ed\u00a0\u20ac.md"},      // an encoded surrogate is not UTF-8 either
      {"d\u00e9j\u00e0 vu.md", {}, "d\u00e9j\u00e0 vu.md"},  // readable: kept as it is
      {"\u65e5\u8a18.md", {"\u65e5\u8a18.md"}, "\u65e5\u8a18.md"},  // and never numbered
  };
  for (const auto& c : cases) {
    auto taken = c.taken;
    EXPECT_EQ(readable_name(c.bytes, taken), c.name) << shown_bytes(c.bytes);
    EXPECT_EQ(taken.count(c.name), 1U) << shown_bytes(c.bytes);
  }
}

TEST(ReadableName, ANameReadAnewStaysWithinTheFileSystemsLimit) {
  // 250 Latin-1 letters are 500 bytes as UTF-8: the stem is cut at a character, the extension kept.
  std::set<std::string> taken;
  const std::string name = readable_name(std::string(250, '\xE9') + ".md", taken);
  EXPECT_LE(name.size(), 255U);
  EXPECT_TRUE(name.ends_with(".md"));
  EXPECT_TRUE(is_utf8(name));
  const std::string second = readable_name(std::string(250, '\xE9') + ".md", taken);
  EXPECT_LE(second.size(), 255U);
  EXPECT_TRUE(second.ends_with(" (2).md")) << second;
}

TEST(ReadableName, ShownBytesEscapeOnlyWhatIsNotUtf8) {
  EXPECT_EQ(shown_bytes("caf\xE9.md"), "caf\\xE9.md");
  EXPECT_EQ(shown_bytes("caf\u00e9 \xFF\xFE.md"), "caf\u00e9 \\xFF\\xFE.md");
}

}  // namespace
}  // namespace qm
