// The links plug-in against a recording stand-in for the system.
#include "plugins/links/links_plugin.h"

#include <gtest/gtest.h>

#include "support/commands.h"

namespace qm {
namespace {

using testing::Answer;
using testing::call;
using testing::FakeServices;

// Four calls, one for each way `open` can end: handed over, refused for its address, refused for
// lack of a path, and failed by the system.
TEST(LinksPlugin, OpenHandsOnlyOpenableAddressesToTheSystem) {
  FakeServices services;
  const Plugin links = make_links_plugin(services, "script");
  Answer good, bad, missing, failing;
  call(links, "open", {{"path", "https://example.com/a"}}, good);
  call(links, "open", {{"path", "file:///etc/passwd"}}, bad);
  call(links, "open", nlohmann::json::object(), missing);
  services.open_result = CommandResult::error("no handler");
  call(links, "open", {{"path", "mailto:a@b.c"}}, failing);

  EXPECT_TRUE(good.ok);
  EXPECT_EQ(bad.error, "Not allowed to open path file:///etc/passwd");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(failing.error, "no handler");
  // The failed mail address is listed because it did reach the system; the file address and the
  // call without a path must leave no trace.
  EXPECT_EQ(services.opened, (std::vector<std::string>{"https://example.com/a", "mailto:a@b.c"}));
  EXPECT_EQ(links.startup_scripts(), (std::vector<std::string>{"script"}));
}

TEST(LinksPlugin, LongAndMailAddressesAreRefusedOrCleanedBeforeTheSystemSeesThem) {
  FakeServices services;
  const Plugin links = make_links_plugin(services, "script");
  Answer too_long, mail;
  call(links, "open", {{"path", "https://" + std::string(30000, 'a')}}, too_long);
  call(links, "open", {{"path", "mailto:a@b.c?attach=/etc/passwd&subject=x"}}, mail);

  EXPECT_EQ(too_long.error, "Address too long to open (30008 characters, at most 8192)");
  EXPECT_TRUE(mail.ok);
  // The long address is absent, and the mail address lost `attach` but kept `subject`.
  EXPECT_EQ(services.opened, (std::vector<std::string>{"mailto:a@b.c?subject=x"}));
}

}  // namespace
}  // namespace qm
