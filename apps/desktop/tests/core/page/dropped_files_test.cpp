// Dropped files reach the page within its own limits and in pieces that each take little time.
#include "core/page/dropped_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

TEST(DroppedFiles, FilesOverTheImageLimitOrTheDropTotalAreRefusedByTheirSize) {
  struct Case {
    const char* name;
    std::vector<DropCandidate> files;
    std::vector<std::size_t> accepted;
    std::vector<std::string> refusals;
  };
  std::vector<DropCandidate> many;  // thirteen files of 5 MiB: the thirteenth passes 64 MiB
  for (int i = 0; i < 13; ++i) many.push_back({"p" + std::to_string(i) + ".png", 5 * kMiB});
  const Case cases[] = {
      {"one small image", {{"a.png", 1000}}, {0}, {}},
      {"exactly the limit", {{"a.png", 5 * kMiB}}, {0}, {}},
      {"a 60 MiB photo beside a small one",
       {{"huge.png", 60 * kMiB}, {"a.png", 10}},
       {1},
       {"huge.png is too large (60.0MB). Maximum is 5MB."}},
      {"one byte over", {{"b.png", 5 * kMiB + 1}}, {}, {"b.png is too large (5.0MB). Maximum is 5MB."}},
      {"a drop over 64 MiB in all",
       many,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {"p12.png was not dropped: one drop carries at most 64MB."}},
  };
  for (const auto& c : cases) {
    const DropPlan plan = plan_drop(c.files);
    EXPECT_EQ(plan.accepted, c.accepted) << c.name;
    EXPECT_EQ(plan.refusals, c.refusals) << c.name;
  }
}

TEST(DroppedFiles, EachFileArrivesInBoundedPiecesThenOneDrop) {
  const std::vector<DroppedFile> files = {{"big.png", "image/png", std::string(5 * kMiB, 'x')},
                                          {"empty.txt", "", ""},
                                          {"a\"b.png", "image/png", "ab"}};
  const auto scripts = drop_scripts(files, 12, 34, 7);
  // The start, 27 pieces of the big file (192 KiB each), one each for the other two, and the drop.
  ASSERT_EQ(scripts.size(), 1 + 27 + 1 + 1 + 1);
  EXPECT_EQ(scripts.front(), "(globalThis.__quillmoorDrops ||= {})[7] = [];");
  for (std::size_t i = 1; i + 1 < scripts.size(); ++i) {
    // Base64 of at most one piece, and a little code around it.
    EXPECT_LT(scripts[i].size(), 4 * kDropPieceBytes / 3 + 400) << i;
    EXPECT_NE(scripts[i].find("globalThis.__quillmoorDrops?.[7]"), std::string::npos) << i;
  }
  EXPECT_NE(scripts[28].find("d[1] ||= { name: \"empty.txt\""), std::string::npos);
  // A name is JSON text, never code.
  EXPECT_NE(scripts[29].find(R"(name: "a\"b.png")"), std::string::npos);
  EXPECT_NE(scripts[29].find("atob(\"YWI=\")"), std::string::npos);
  const std::string& drop = scripts.back();
  EXPECT_NE(drop.find("const x = 12, y = 34;"), std::string::npos);
  EXPECT_NE(drop.find("new DragEvent('drop'"), std::string::npos);
}

}  // namespace
}  // namespace qm
