// The links and dialogs plug-ins against a recording stand-in for the system.
#include <gtest/gtest.h>

#include "core/dialog_plugin.h"
#include "core/links_plugin.h"
#include "core/manifest.h"
#include "support/fake_services.h"

namespace qm {
namespace {

using testing::Answer;
using testing::FakeServices;

// A failed ASSERT_NE leaves this helper but not the test, which then goes on with an unanswered
// `answer`. The reply writes into `answer`, so that object must live until the reply has come.
void call(const Plugin& plugin, std::string_view command, const nlohmann::json& args, Answer& answer) {
  const CommandHandler* handler = plugin.find(command);
  ASSERT_NE(handler, nullptr) << command;
  (*handler)(args, answer.reply());
}

TEST(LinksPlugin, OpenableAddresses) {
  const std::vector<std::pair<std::string, bool>> cases{{"https://example.com/page", true},
                                                        {"http://example.com", true},
                                                        {"mailto:someone@example.com", true},
                                                        {"tel:0123456789", true},
                                                        {"https://", false},
                                                        {"https://.example", false},
                                                        {"file:///etc/passwd", false},
                                                        {"javascript:alert(1)", false},
                                                        {"ftp://example.com", false},
                                                        {"tel:+44123", false},
                                                        {"quillmoor://app/x", false},
                                                        {"", false},
                                                        {" https://example.com", false}};
  for (const auto& [address, openable] : cases) EXPECT_EQ(is_openable_address(address), openable) << address;
}

TEST(LinksPlugin, OpenHandsOnlyOpenableAddressesToTheSystem) {
  FakeServices services;
  const Plugin links = make_links_plugin(services, "script");
  Answer good, bad, missing, failing;
  call(links, "open", {{"path", "https://example.com/a"}}, good);
  call(links, "open", {{"path", "file:///etc/passwd"}}, bad);
  call(links, "open", nlohmann::json::object(), missing);
  // The fake succeeds by default, so the earlier calls saw success and the one below sees this
  // error, which must reach the page unchanged.
  services.open_result = CommandResult::error("no handler");
  call(links, "open", {{"path", "mailto:a@b.c"}}, failing);

  EXPECT_TRUE(good.ok);
  EXPECT_EQ(bad.error, "Not allowed to open path file:///etc/passwd");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(failing.error, "no handler");
  // The mail address is listed although opening it failed, because the fake records an address
  // before it returns its result. The refused address and the call without a path never got that
  // far.
  EXPECT_EQ(services.opened, (std::vector<std::string>{"https://example.com/a", "mailto:a@b.c"}));
  EXPECT_EQ(links.startup_scripts(), (std::vector<std::string>{"script"}));
}

TEST(DialogPlugin, AskResolvesTrueForYesAndFalseForNo) {
  FakeServices services;
  const Plugin dialog = make_dialog_plugin(services, "script");
  PluginHost host;
  // The host gets its own copy, and setup runs on that copy. The calls below therefore go through
  // host.plugins() and not through `dialog`.
  host.add(Plugin(dialog));
  AppManifest manifest;
  manifest.product_name = "quillmoor";
  // Hands the product name to the plug-in, which uses it as the title of a box that was given
  // none.
  host.setup(manifest);

  Answer yes, no;
  call(host.plugins().front(), "ask", {{"message", "Delete this note?"}}, yes);
  call(host.plugins().front(), "ask",
       {{"message", "Empty trash?"},
        {"title", "Trash"},
        {"kind", "warning"},
        {"yesButtonLabel", "Empty"},
        {"noButtonLabel", "Keep"}},
       no);
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_FALSE(yes.called);  // the page waits for the user's answer

  const MessageDialog& first = services.dialogs[0];
  EXPECT_EQ(first.buttons, DialogButtons::YesNo);
  EXPECT_EQ(first.message, "Delete this note?");
  // The first request had no title, so this is the product name from the manifest.
  EXPECT_EQ(first.title, "quillmoor");
  const MessageDialog& second = services.dialogs[1];
  EXPECT_EQ(second.title, "Trash");
  EXPECT_EQ(second.kind, DialogKind::Warning);
  EXPECT_EQ(second.yes_label, "Empty");
  EXPECT_EQ(second.no_label, "Keep");

  // answers[i] belongs to dialogs[i]; calling it plays the user's click and sends the pending
  // reply at once.
  services.answers[0](true);
  services.answers[1](false);
  EXPECT_EQ(yes.value, true);
  EXPECT_EQ(no.value, false);
}

TEST(DialogPlugin, MessageShowsOkBoxAndResolvesNullWhenClosed) {
  FakeServices services;
  // No host and no setup here, so the plug-in has no product name from a manifest; the test leaves
  // the title unchecked.
  const Plugin dialog = make_dialog_plugin(services, "script");
  Answer shown;
  call(dialog, "message", {{"message", "Saved"}, {"kind", "error"}}, shown);
  ASSERT_EQ(services.dialogs.size(), 1u);
  EXPECT_EQ(services.dialogs[0].buttons, DialogButtons::Ok);
  EXPECT_EQ(services.dialogs[0].kind, DialogKind::Error);
  // The box has a single button, so the `true` passed here carries no choice and the page gets
  // null instead of a boolean.
  services.answers[0](true);
  EXPECT_TRUE(shown.ok);
  EXPECT_TRUE(shown.value.is_null());
}

TEST(DialogPlugin, BadArgumentsAreRefusedWithoutABox) {
  FakeServices services;
  const Plugin dialog = make_dialog_plugin(services, "script");
  Answer no_message, bad_kind;
  call(dialog, "ask", {{"title", "t"}}, no_message);
  // An unknown kind is refused rather than shown with a default look.
  call(dialog, "ask", {{"message", "m"}, {"kind", "shout"}}, bad_kind);
  EXPECT_EQ(no_message.error, "missing required key message");
  EXPECT_EQ(bad_kind.error, "unknown dialog kind shout: expected info, warning or error");
  // Both requests were checked in full before anything was shown; a box opened first would leave
  // the user answering a call that had already failed.
  EXPECT_TRUE(services.dialogs.empty());
}

}  // namespace
}  // namespace qm
