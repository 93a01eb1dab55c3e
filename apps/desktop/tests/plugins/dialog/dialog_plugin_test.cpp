// The dialogs plug-in against a recording stand-in for the system.
#include "plugins/dialog/dialog_plugin.h"

#include <gtest/gtest.h>

#include "core/manifest/manifest.h"
#include "support/commands.h"

namespace qm {
namespace {

using testing::Answer;
using testing::call;
using testing::FakeServices;

// The fake keeps each box in `dialogs` and its callback at the same index in `answers`, so the
// test plays the user: nothing resolves until it calls the callback.
TEST(DialogPlugin, AskResolvesTrueForYesAndFalseForNo) {
  FakeServices services;
  const Plugin dialog = make_dialog_plugin(services, "script");
  PluginHost host;
  host.add(Plugin(dialog));
  AppManifest manifest;
  manifest.product_name = "quillmoor";
  // Setup hands the plug-in the product name, which the first box below needs as its title.
  host.setup(manifest);

  // Both are filled in after `call` has returned, when the callbacks run, so they have to live
  // until then.
  Answer yes, no;
  call(host.plugins().front(), "ask", {{"message", "Delete this note?"}}, yes);
  call(host.plugins().front(), "ask",
       {{"message", "Empty trash?"},
        {"title", "Trash"},
        {"kind", "warning"},
        {"yesButtonLabel", "Empty"},
        {"noButtonLabel", "Keep"}},
       no);
  // The second question is shown while the first is still open; neither waits for the other. The
  // size is asserted because the lines below index into the list.
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_FALSE(yes.called);  // the page waits for the user's answer

  const MessageDialog& first = services.dialogs[0];
  EXPECT_EQ(first.buttons, DialogButtons::YesNo);
  EXPECT_EQ(first.message, "Delete this note?");
  // The call gave no title, so the product name stands in.
  EXPECT_EQ(first.title, "quillmoor");
  const MessageDialog& second = services.dialogs[1];
  EXPECT_EQ(second.title, "Trash");
  EXPECT_EQ(second.kind, DialogKind::Warning);
  EXPECT_EQ(second.yes_label, "Empty");
  EXPECT_EQ(second.no_label, "Keep");

  // The callbacks are matched by index: 0 belongs to `yes`, 1 to `no`. A mix-up between the two
  // open questions would swap the values below.
  services.answers[0](true);
  services.answers[1](false);
  EXPECT_EQ(yes.value, true);
  EXPECT_EQ(no.value, false);
}

// The plug-in is called directly, without a host or a setup, so no product name has been given to
// it here.
TEST(DialogPlugin, MessageShowsOkBoxAndResolvesNullWhenClosed) {
  FakeServices services;
  const Plugin dialog = make_dialog_plugin(services, "script");
  Answer shown;
  call(dialog, "message", {{"message", "Saved"}, {"kind", "error"}}, shown);
  ASSERT_EQ(services.dialogs.size(), 1u);
  EXPECT_EQ(services.dialogs[0].buttons, DialogButtons::Ok);
  EXPECT_EQ(services.dialogs[0].kind, DialogKind::Error);
  services.answers[0](true);
  EXPECT_TRUE(shown.ok);
  // The box reports true when closed, yet the page gets null: a message has one button and so no
  // choice to tell.
  EXPECT_TRUE(shown.value.is_null());
}

TEST(DialogPlugin, LongMessagesAreCutToWhatABoxCanShow) {
  std::string many_lines;
  // 50000 lines of five bytes make 250000 bytes, far more lines than a box may show.
  for (int i = 0; i < 50000; ++i) many_lines += "line\n";
  // The newline goes between lines and not after the last, so this text has exactly
  // kMaxMessageLines lines. It sits on the limit and must come back unchanged, without an
  // ellipsis.
  std::string forty_lines;
  for (std::size_t i = 0; i < kMaxMessageLines; ++i)
    forty_lines += (i == 0 ? "" : "\n") + std::string("line");
  // One byte short of the limit, so a two-byte letter added here starts on the last byte that fits
  // and ends one past it. The cut then falls back to kMaxMessageBytes - 1 bytes.
  const std::string wide(kMaxMessageBytes - 1, 'a');
  // The ellipsis is added after the cut and is not counted in the limit: 100000 letters become
  // kMaxMessageBytes letters and then the ellipsis. Where lines are cut, the newline after the
  // last kept line goes too.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"short", "short"},
      {forty_lines, forty_lines},
      {many_lines, forty_lines + "\u2026"},
      {std::string(100000, 'x'), std::string(kMaxMessageBytes, 'x') + "\u2026"},
      // "é" is two bytes and would straddle the cut: it goes whole.
      {wide + "\u00e9" + "tail", wide + "\u2026"},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(shown_message(message), shown) << message.substr(0, 20);
  // Reading the arguments applies the same cut, so the long text is already gone from the request
  // a box is made from.
  const auto read = read_dialog_args({{"message", many_lines}}, DialogButtons::Ok, "t");
  EXPECT_EQ(read.value().message, forty_lines + "\u2026");
}

// A refusal goes to the page at once through the same answer a user's click would fill, and no box
// is recorded. The unknown kind is quoted back in the error.
TEST(DialogPlugin, BadArgumentsAreRefusedWithoutABox) {
  FakeServices services;
  const Plugin dialog = make_dialog_plugin(services, "script");
  Answer no_message, bad_kind;
  call(dialog, "ask", {{"title", "t"}}, no_message);
  call(dialog, "ask", {{"message", "m"}, {"kind", "shout"}}, bad_kind);
  EXPECT_EQ(no_message.error, "invalid args `message`: expected text");
  EXPECT_EQ(bad_kind.error, "unknown dialog kind shout: expected info, warning or error");
  EXPECT_TRUE(services.dialogs.empty());
}

TEST(DialogPlugin, FileChooserOptionsAreReadOrRefused) {
  // The options arrive as one nested object, the way a page sends them. One extension is written
  // with a leading dot and one without, and both must come out bare, as "md" and "markdown".
  const auto read =
      read_file_dialog_args({{"options",
                              {{"title", "Import"},
                               {"multiple", true},
                               {"directory", false},
                               {"defaultPath", "/home/ann/Documents"},
                               {"canCreateDirectories", false},
                               {"filters", {{{"name", "Markdown"}, {"extensions", {"md", ".markdown"}}}}}}}},
                            FileDialogMode::Open);
  ASSERT_TRUE(read.is_ok()) << read.error_message();
  const auto& open = read.value();
  EXPECT_EQ(open.title, "Import");
  EXPECT_TRUE(open.multiple);
  EXPECT_EQ(open.target, FileDialogTarget::Files);
  EXPECT_EQ(open.default_path, "/home/ann/Documents");
  EXPECT_FALSE(open.can_create_directories);
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].name, "Markdown");
  EXPECT_EQ(open.filters[0].extensions, (std::vector<std::string>{"md", "markdown"}));

  // Top-level options work too; a save chooser never picks several files or folders.
  const auto save = read_file_dialog_args({{"multiple", true}, {"directory", true}}, FileDialogMode::Save);
  ASSERT_TRUE(save.is_ok());
  EXPECT_FALSE(save.value().multiple);
  EXPECT_EQ(save.value().target, FileDialogTarget::Files);

  // The first three rows give a value of the wrong type. The fourth has a filter with a name but
  // no extensions, and the fifth has an extension that is empty text, which could match no file
  // type.
  const std::pair<nlohmann::json, const char*> bad[] = {
      {{{"options", "x"}}, "invalid args `options`: expected an object"},
      {{{"multiple", "yes"}}, "invalid args `multiple`: expected a boolean"},
      {{{"defaultPath", 3}}, "invalid args `defaultPath`: expected text"},
      {{{"filters", {{{"name", "x"}}}}}, "invalid args `filters`: expected a list of {name, extensions}"},
      {{{"filters", {{{"extensions", {""}}}}}},
       "invalid args `filters`: expected extensions as non-empty text"},
  };
  for (const auto& [args, error] : bad) {
    const auto r = read_file_dialog_args(args, FileDialogMode::Open);
    ASSERT_FALSE(r.is_ok()) << args.dump();
    EXPECT_EQ(r.error_message(), error);
  }
}

TEST(DialogPlugin, OpenAndSaveAnswerWhatTheUserChose) {
  using Paths = std::optional<std::vector<std::string>>;
  struct Case {
    const char* command;
    nlohmann::json args;
    // What the chooser hands back: the picked paths, or nullopt when the user cancels.
    Paths chosen;
    // The shape follows the request: one path as text, a list when `multiple` was asked for, null
    // on cancel.
    nlohmann::json answer;
  };
  // A cancelled chooser answers null even with `multiple` set, not an empty list, so the page has
  // one value to test for.
  const Case cases[] = {
      {"open", nlohmann::json::object(), Paths{{"/home/ann/a.md"}}, "/home/ann/a.md"},
      {"open", {{"options", {{"multiple", true}}}}, Paths{{"/a", "/b"}}, {"/a", "/b"}},
      {"open", {{"options", {{"directory", true}}}}, Paths{{"/home/ann/Vault"}}, "/home/ann/Vault"},
      {"open", {{"options", {{"multiple", true}}}}, std::nullopt, nullptr},
      {"save",
       {{"options", {{"defaultPath", "notes.md"}}}},
       Paths{{"/home/ann/notes.md"}},
       "/home/ann/notes.md"},
      {"save", nlohmann::json::object(), std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh fake for each row keeps index 0 pointing at this row's chooser and callback.
    FakeServices services;
    const Plugin dialog = make_dialog_plugin(services, "script");
    Answer answer;
    call(dialog, c.command, c.args, answer);
    ASSERT_EQ(services.file_dialogs.size(), 1u) << c.command << " " << c.args.dump();
    // The command alone decides the mode; the arguments do not carry it.
    EXPECT_EQ(services.file_dialogs[0].mode,
              std::string_view(c.command) == "save" ? FileDialogMode::Save : FileDialogMode::Open);
    EXPECT_FALSE(answer.called);  // the page waits for the user
    services.file_answers[0](c.chosen);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, c.answer) << c.command << " " << c.args.dump();
  }

  FakeServices services;
  Answer refused;
  // The number 1 is not taken for true. The arguments are read before a chooser opens, so the
  // error comes back without one.
  call(make_dialog_plugin(services, "script"), "open", {{"multiple", 1}}, refused);
  EXPECT_EQ(refused.error, "invalid args `multiple`: expected a boolean");
  EXPECT_TRUE(services.file_dialogs.empty());
}

}  // namespace
}  // namespace qm
