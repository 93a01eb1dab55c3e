/*
 * Checks how version texts are parsed, ordered, printed and refused. Texts expected to be valid go
 * through a helper that reports a failed parse and carries on, while the refusal test calls the
 * parser directly to compare its exact messages.
 */
#include "core/manifest/semver.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

SemVer parse(const char* text) {
  auto r = parse_semver(text);
  // ADD_FAILURE does not stop the test, so a default SemVer is returned below and the caller's
  // comparison can still run.
  if (!r.is_ok()) ADD_FAILURE() << text << ": " << r.error_message();
  return r.is_ok() ? r.value() : SemVer{};
}

TEST(SemVer, OrdersByPrecedence) {
  // Each version is lower than the next.
  const char* ascending[] = {"0.9.99",     "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta", "1.0.0-beta.2",  "1.0.0-beta.11", "1.0.0-rc.1",
                             "1.0.0",      "1.0.0+build.1", "1.0.1",         "1.1.0-beta.1",
                             "1.1.0",      "1.2.0",         "1.10.0",        "2.0.0"};
  // Comparing neighbours is enough to pin the chain. Numeric identifiers compare as numbers, so
  // beta.2 is below beta.11, and rank below words, so alpha.1 is below alpha.beta. Build metadata
  // counts here too: 1.0.0 is below 1.0.0+build.1.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(parse(ascending[i]), parse(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(parse(ascending[i + 1]), parse(ascending[i]));
  }
  EXPECT_EQ(parse("1.1.0"), parse("1.1.0"));
}

TEST(SemVer, PrintsWhatItParsed) {
  for (const char* text : {"1.1.0", "0.0.1-rc.1", "1.2.3-beta.1+build.5", "10.20.30+meta"}) {
    EXPECT_EQ(parse(text).to_string(), text);
  }
}

TEST(SemVer, RefusesMalformedVersions) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message names the part being read when parsing stopped. A trailing "-" or "+" counts as
  // an empty segment, and the 20-digit major number exceeds even an unsigned 64-bit integer.
  const Case cases[] = {
      {"", "empty string, expected a semver version"},
      {"1.2", "unexpected end of input while parsing patch version number"},
      {"1.2.x", "unexpected character 'x' while parsing patch version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.2.3-", "empty identifier segment in pre-release identifier"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3+", "empty identifier segment in build metadata"},
      {"1.2.3 ", "unexpected character ' ' after patch version number"},
      {"v1.2.3", "unexpected character 'v' while parsing major version number"},
      {"1.2.3-be_ta", "unexpected character '_' in pre-release identifier"},
      {"99999999999999999999.0.0", "value of major version number exceeds the largest supported number"},
  };
  for (const auto& c : cases) {
    auto r = parse_semver(c.text);
    ASSERT_FALSE(r.is_ok()) << c.text;
    EXPECT_EQ(r.error_message(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace qm
