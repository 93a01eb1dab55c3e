// JSON from outside read with a nesting limit.
#include "core/command/json_nesting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// The depth counts opening brackets: nested(2) gives "[[]]".
std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonNesting, CountsOnlyBracketsOutsideStrings) {
  // Both bracket kinds share one depth, so one array around 64 objects makes 65 and is refused. An
  // escaped quote keeps the string open and hides the braces after it; an escaped backslash does
  // not, so the 70 brackets after that string count.
  const std::vector<std::pair<std::string, bool>> cases{
      {nested(64), true},
      {nested(65), false},
      {"[" + nested(64, '{', '}') + "]", false},
      {R"({"a":")" + std::string(1000, '[') + R"("})", true},
      {R"(["\"", ")" + std::string(100, '{') + R"("])", true},
      {R"(["\\")" + std::string(70, '[') + "]", false},
      {"]]]]" + nested(64), true},
      {"", true},
  };
  for (const auto& [text, within] : cases) EXPECT_EQ(json_nesting_within(text), within) << text.substr(0, 40);
}

TEST(JsonNesting, ParsesOrSaysWhyNot) {
  EXPECT_EQ(parse_outside_json(R"({"a":[1]})").value(), (nlohmann::json{{"a", {1}}}));
  // The text is balanced and valid JSON, so depth is the only ground for refusing it.
  EXPECT_EQ(parse_outside_json(nested(100000)).error_message(), "nested deeper than 64 levels");
  EXPECT_EQ(parse_outside_json("{").error_message(), "not valid JSON");
}

}  // namespace
}  // namespace qm
