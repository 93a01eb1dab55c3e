// A value given to an environment variable for a while, and what is there afterwards.
#include "platform/posix/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qm {
namespace {

// Checks that a ScopedEnvironmentValue shows its value while it lives and brings back the earlier
// state when it ends. Each case first sets or unsets the variable, then reads it inside and after
// the scope.
constexpr const char* kName = "QM_SCOPED_ENVIRONMENT_TEST";

std::optional<std::string> current() {
  const char* value = std::getenv(kName);
  // An unset variable gives nullopt and an empty one gives an empty string, so restoring one as
  // the other fails the test.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvironmentValue, HoldsItsValueAndPutsBackWhatWasThere) {
  struct Case {
    std::optional<std::string> before;
    const char* during;
  };
  for (const Case& c : {Case{std::nullopt, "/nowhere.json"}, Case{"/usr/share/vendor.json", "/nowhere.json"},
                        Case{"", "set"}}) {
    if (c.before) {
      ::setenv(kName, c.before->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
    {
      const ScopedEnvironmentValue scoped(kName, c.during);
      EXPECT_EQ(current(), std::optional<std::string>(c.during));
    }
    EXPECT_EQ(current(), c.before) << "before: " << c.before.value_or("(unset)");
  }
  ::unsetenv(kName);
}

}  // namespace
}  // namespace qm
