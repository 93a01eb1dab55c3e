// The one argument reader: what each reader admits and the refusal it answers otherwise.
#include "core/command/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qm {
namespace {

using nlohmann::json;

/// The refusal `read` throws, or "" when it reads the argument.
template <typename Read>
std::string refusal(Read read) {
  // Only ArgumentError is turned into text; an exception of another type escapes and fails the
  // calling test.
  try {
    (void)read();
    return "";
  } catch (const ArgumentError& e) {
    return e.what();
  }
}

TEST(Arguments, ResourceIdsStayWithinThirtyTwoBits) {
  // 4294967295, the largest id that must still be read.
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  const std::string refused = "invalid args `rid`: expected a resource id";
  // The large values are picked for what they would become if cut to 32 bits: 4294967296 turns
  // into 0, while 4294967303 and -4294967289 both turn into 7. A reader that converts before
  // checking the range would take them for valid ids. A missing rid and arguments that are not an
  // object get the same refusal as a wrong type.
  const std::pair<json, std::string> cases[] = {
      {json{{"rid", 0}}, ""},
      {json{{"rid", 7}}, ""},
      {json{{"rid", kLargest}}, ""},
      // Read as the JSON text the page sends: large numbers arrive unsigned, negative ones signed.
      {json::parse(R"({"rid": 4294967296})"), refused},
      {json::parse(R"({"rid": 4294967303})"), refused},
      {json::parse(R"({"rid": 18446744073709551615})"), refused},
      {json::parse(R"({"rid": -1})"), refused},
      {json::parse(R"({"rid": -4294967289})"), refused},
      {json{{"rid", 1.5}}, refused},
      {json{{"rid", "1"}}, refused},
      {json{{"rid", nullptr}}, refused},
      {json::object(), refused},
      {json::array({1}), refused},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(refusal([&] { return resource_id_arg(args); }), expected) << args.dump();
  }
  // The loop shows only that the largest id is accepted; this shows that it also comes back
  // unchanged.
  EXPECT_EQ(resource_id_arg(json{{"rid", kLargest}}), kLargest);
}

TEST(Arguments, EachReaderNamesTheArgumentAndWhatItExpected) {
  // nlohmann reads a braced list as an object only when each element is a pair starting with a
  // text, so {"a", "b"} stays an array while the outer list becomes an object.
  const json args = {{"text", "a"},  {"list", {"a", "b"}}, {"mixed", {"a", 1}}, {"number", 2.5},
                     {"flag", true}, {"count", 12},        {"negative", -3},    {"nothing", nullptr}};
  // std::function<void()> lets readers with different return types share one table. The phrase
  // passed to integer_arg ends up in its message, and its bounds are applied to the value: 12
  // passes with a lower bound of 0 but is refused once the upper bound is 10.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { (void)text_arg(args, "text"); }, ""},
      {[&] { (void)text_arg(args, "number"); }, "invalid args `number`: expected text"},
      {[&] { (void)text_arg(args, "nothing"); }, "invalid args `nothing`: expected text"},
      {[&] { (void)optional_text_arg(args, "missing"); }, ""},
      {[&] { (void)text_list_arg(args, "list"); }, ""},
      {[&] { (void)text_list_arg(args, "mixed"); }, "invalid args `mixed`: expected a list of texts"},
      {[&] { (void)number_arg(args, "text"); }, "invalid args `text`: expected a number"},
      {[&] { (void)flag_arg(args, "text", false); }, "invalid args `text`: expected a boolean"},
      {[&] { (void)flag_arg(args, "missing", false); }, ""},
      {[&] { (void)integer_arg(args, "count", "a byte count", 0); }, ""},
      {[&] { (void)integer_arg(args, "negative", "a byte count", 0); },
       "invalid args `negative`: expected a byte count"},
      {[&] { (void)integer_arg(args, "number", "a byte count", 0); },
       "invalid args `number`: expected a byte count"},
      {[&] { (void)integer_arg(args, "count", "at most ten", 0, 10); },
       "invalid args `count`: expected at most ten"},
  };
  // A function cannot be printed usefully, so a failing row is named by its index.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(refusal([&] {
                cases[i].first();
                return 0;
              }),
              cases[i].second)
        << "case " << i;
  }
  EXPECT_EQ(text_list_arg(args, "list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(flag_arg(args, "flag", false), true);
  // A null flag takes the fallback just as a missing one does, whereas text_arg refuses null.
  EXPECT_EQ(flag_arg(args, "nothing", true), true);
}

TEST(Arguments, AnsweringTurnsAThrowIntoTheCommandsError) {
  // text_arg throws inside the wrapped function; the wrapper hands the same message back as an
  // error result, so the caller needs no catch.
  const auto command = answering([](const json& args) -> json { return text_arg(args, "name") + "!"; });
  EXPECT_EQ(command({{"name", "a"}}).value(), "a!");
  EXPECT_EQ(command(json::object()).error_message(), "invalid args `name`: expected text");
}

}  // namespace
}  // namespace qm
