/*
 * Checks which senders may call which commands. Capability sets in JSON and the page's own origin
 * are resolved into a flat table of grants, which is then asked about a sender (window, origin and
 * optionally frame) and a command name. A plugin command needs a local grant that no denial
 * cancels, while a plain host command needs no grant; both need a sender in the main window at the
 * own origin. The last test skips the JSON and fills the table directly.
 */
#include "core/bridge/permissions.h"

#include <gtest/gtest.h>

#include <set>

#include "core/command/names.h"
#include "support/capabilities.h"

namespace qm {
namespace {

// Serves both as the origin the table is built for and as the sender's origin in the accepted
// cases.
constexpr const char* kOrigin = "quillmoor://app";

PermissionTable application_table() {
  return PermissionTable::from_capabilities(testing::application_capabilities(), kOrigin);
}

TEST(Permissions, AllowsExactlyTheGrantedCommandsToMainOnItsOwnOrigin) {
  const auto table = application_table();
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:dialog|ask", "main", kOrigin, true},
      {"plugin:dialog|message", "main", kOrigin, true},
      {"plugin:dialog|confirm", "main", kOrigin, false},
      {"plugin:updater|check", "main", kOrigin, true},
      {"plugin:updater|download_and_install", "main", kOrigin, true},
      {"plugin:links|open", "main", kOrigin, true},
      {"plugin:fs|read_text_file", "main", kOrigin, true},
      {"plugin:fs|write_file", "main", kOrigin, true},
      {"plugin:fs|size", "main", kOrigin, false},
      {"plugin:process|restart", "main", kOrigin, true},
      {"plugin:window|inner_size", "main", kOrigin, true},
      {"plugin:window|set_title", "main", kOrigin, false},
      {"plugin:window|close", "main", kOrigin, false},
      {"plugin:window|set_size", "main", kOrigin, false},
      {"plugin:app|version", "main", kOrigin, true},
      {"plugin:app|set_app_theme", "main", kOrigin, false},
      {"plugin:path|resolve_directory", "main", kOrigin, true},
      {"plugin:event|listen", "main", kOrigin, true},
      {"plugin:links|open_path", "main", kOrigin, false},
      // Another window, another origin, a look-alike origin or the wrong case never match.
      {"plugin:dialog|ask", "settings", kOrigin, false},
      {"plugin:dialog|ask", "Main", kOrigin, false},
      {"plugin:dialog|ask", "main", "https://example.com", false},
      {"plugin:dialog|ask", "main", "quillmoor://app.example.com", false},
      {"plugin:dialog|ask", "main", "quillmoor://evil", false},
      {"plugin:dialog|ask", "main", "", false},
      {"plugin:Dialog|ask", "main", kOrigin, false},
      // Plain names are host commands: they need no grant, only the sender the rule admits (the
      // bridge then answers that nothing is called "dialog|ask").
      {"dialog|ask", "main", kOrigin, true},
      {"get_data_dir", "main", kOrigin, true},
      {"get_data_dir", "settings", kOrigin, false},
      {"get_data_dir", "main", "https://example.com", false},
  };
  for (const auto& c : cases) {
    // The sender is given as window, then origin; the frame is left at its default.
    const auto decision = table.check({c.window, c.origin}, c.command);
    EXPECT_EQ(decision.is_ok(), c.allowed) << c.command << " from " << c.window << " at " << c.origin;
    if (!decision.is_ok()) {
      // The text is the same whether the window, the origin or a missing grant caused the refusal,
      // so it does not tell the page which one it was.
      EXPECT_EQ(decision.error_message(), std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
}

TEST(Permissions, ResolvedTableGrantsEachCommandOnceForMainLocalOnly) {
  const auto table = application_table();
  std::set<std::string> names;
  for (const auto& grant : table.allowed_commands()) {
    EXPECT_EQ(grant.window, "main");
    EXPECT_EQ(grant.context, ExecutionContext::Local);
    // Plain host names must not appear among the grants, since they are admitted by sender alone.
    EXPECT_TRUE(parse_plugin_command_name(grant.command).has_value()) << grant.command;
    // insert reports false for a name already present, which catches two capability sets that
    // grant the same command.
    EXPECT_TRUE(names.insert(grant.command).second) << "granted twice: " << grant.command;
  }
  // The count is exact, so granting or dropping a command in the application's capabilities has to
  // be matched here.
  EXPECT_EQ(names.size(), 123u);
}

TEST(Permissions, ResolvesSetsAndRefusesMalformedOnes) {
  // The first set grants remove and stat to two windows and then denies remove, which leaves stat.
  // The second grants ask in the remote context only.
  const auto sets = nlohmann::json::parse(R"([
    {"windows": ["main", "aux"], "commands": {"fs": ["remove", "stat"]}, "denied": {"fs": ["remove"]}},
    {"windows": ["main"], "context": "remote", "commands": {"dialog": ["ask"]}}
  ])");
  const auto table = PermissionTable::from_capabilities(sets, kOrigin);
  EXPECT_TRUE(table.allowed({"main", kOrigin}, "plugin:fs|stat"));
  EXPECT_FALSE(table.allowed({"main", kOrigin}, "plugin:fs|remove"));
  // The remote grant is read but can never apply: only the own origin in `main` calls anything.
  EXPECT_FALSE(table.allowed({"main", kOrigin}, "plugin:dialog|ask"));
  EXPECT_FALSE(table.allowed({"main", "https://example.com"}, "plugin:dialog|ask"));
  // Neither can a grant to another window, nor a child frame of the own page.
  EXPECT_FALSE(table.allowed({"aux", kOrigin}, "plugin:fs|stat"));
  // The same window and origin passed above without a frame, so the child frame alone causes this
  // refusal.
  EXPECT_FALSE(table.allowed({"main", kOrigin, SenderFrame::Child}, "plugin:fs|stat"));
  // Even a command that needs no grant is refused to a child frame.
  EXPECT_FALSE(table.allowed({"main", kOrigin, SenderFrame::Child}, "get_data_dir"));
  // In order: an object instead of a list of sets, windows given as text, a context of "web",
  // commands given as text, and an empty command name. Each must throw rather than be skipped, so
  // a faulty set cannot yield a partial table.
  for (const char* bad : {R"({"windows": ["main"]})", R"([{"windows": "main"}])", R"([{"context": "web"}])",
                          R"([{"windows": ["main"], "commands": {"fs": "stat"}}])",
                          R"([{"windows": ["main"], "commands": {"fs": [""]}}])"}) {
    EXPECT_THROW((void)PermissionTable::from_capabilities(nlohmann::json::parse(bad), kOrigin),
                 std::runtime_error)
        << bad;
  }
}

TEST(Permissions, DeniedEntryWinsOverAGrant) {
  // The same entry stands in both lists, so the answer depends only on which of them takes
  // precedence.
  const PermissionTable table(kOrigin, {{"plugin:fs|remove", "main", ExecutionContext::Local}},
                              {{"plugin:fs|remove", "main", ExecutionContext::Local}});
  EXPECT_EQ(table.check({"main", kOrigin}, "plugin:fs|remove").error_message(),
            "Command plugin:fs|remove not allowed by ACL");
}

}  // namespace
}  // namespace qm
