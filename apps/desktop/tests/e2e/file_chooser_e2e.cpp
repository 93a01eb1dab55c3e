// The dialogs plug-in's `open` and `save` show GTK's file chooser and answer what the user picked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"
#include "platform/gtk/file_chooser.h"

namespace qm::e2e {
namespace {

using page::answer_chooser;
using page::open_chooser;

// The list from GTK is the caller's to free, but the filters in it still belong to the chooser, so
// only the list goes.
std::vector<std::string> filter_names(GtkFileChooser* chooser) {
  std::vector<std::string> names;
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* it = filters; it != nullptr; it = it->next)
    names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(it->data)));
  g_slist_free(filters);
  return names;
}

TEST(FileChooser, SaveProposesTheNameAndAnswersTheChosenPath) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const std::string downloads = current_home().downloads;
  // The promise is kept on `window` and the script returns null at once. Awaiting it here would
  // block until the time-out, since the chooser is answered only further down.
  host.eval(
      "window.__saved = window.__QUILLMOOR__.invoke('plugin:dialog|save', { options: { title: 'Export', "
      "defaultPath: '" +
      downloads + "/export.md', filters: [{ name: 'Markdown', extensions: ['md'] }] } }); return null;");
  ASSERT_TRUE(host.pump_until([] { return open_chooser() != nullptr; }));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open_chooser());
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Export");
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), host.main().window());
  gtk::GCharPtr name(gtk_file_chooser_get_current_name(chooser));
  // The last part of `defaultPath` becomes the proposed name; the folder before it shows up only
  // in the final answer.
  EXPECT_STREQ(name.get(), "export.md");
  EXPECT_EQ(filter_names(chooser), std::vector<std::string>{"Markdown"});
  ASSERT_TRUE(answer_chooser(host, GTK_RESPONSE_ACCEPT));
  EXPECT_EQ(host.eval("return await window.__saved;"), downloads + "/export.md");
}

TEST(FileChooser, OpenAnswersOnePathSeveralOrNullWhenCancelled) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const std::filesystem::path folder = std::filesystem::path(current_home().root) / "to-open";
  std::filesystem::create_directories(folder);
  // Each temporary stream closes at the end of its statement, so both files are on disk before a
  // chooser lists the folder.
  for (const char* file : {"a.md", "b.md"}) std::ofstream(folder / file) << file;

  struct Case {
    const char* options;
    GtkFileChooserAction action;
    std::string folder;  // where the user goes
    std::string pick;    // and what they pick there ("" for the folder itself)
    bool accept;
    // The kind of JSON matters: `{b}` makes a list of one, plain `a` a string and `nullptr` a JSON
    // null. A list also tells the loop to expect a chooser that allows several picks.
    nlohmann::json answer;
  };
  const std::string a = (folder / "a.md").string(), b = (folder / "b.md").string();
  // With `multiple` the answer is a list, even of one path.
  const Case cases[] = {
      {"{ multiple: true }", GTK_FILE_CHOOSER_ACTION_OPEN, folder.string(), b, true, {b}},
      {"{}", GTK_FILE_CHOOSER_ACTION_OPEN, folder.string(), a, true, a},
      {"{ directory: true }", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, folder.string(), "", true,
       folder.string()},
      {"{}", GTK_FILE_CHOOSER_ACTION_OPEN, folder.string(), a, false, nullptr},
  };
  for (const auto& c : cases) {
    // `window.__opened` is overwritten in each round, so a round must await its answer before the
    // next begins.
    host.eval(std::string("window.__opened = window.__QUILLMOOR__.invoke('plugin:dialog|open', { options: ") +
              c.options + " }); return null;");
    ASSERT_TRUE(host.pump_until([] { return open_chooser() != nullptr; })) << c.options;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(open_chooser());
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), c.action) << c.options;
    EXPECT_EQ(gtk_file_chooser_get_select_multiple(chooser), c.answer.is_array()) << c.options;
    gtk_file_chooser_set_current_folder(chooser, c.folder.c_str());
    // The folder loads in the background; selecting again once it is there is harmless.
    const std::string expected = c.pick.empty() ? c.folder : c.pick;
    // Each try selects the file again, lets the loop run 50 ms and compares. With an empty pick
    // nothing is selected, and the chooser must name the current folder itself.
    ASSERT_TRUE(host.pump_until([&] {
      if (!c.pick.empty()) gtk_file_chooser_select_filename(chooser, c.pick.c_str());
      host.pump_for(50);
      gtk::GCharPtr picked(gtk_file_chooser_get_filename(chooser));
      // The chooser gives null while nothing is selected, so that is tested before the comparison.
      return picked && expected == picked.get();
    })) << c.options;
    // The cancelled case has `a.md` selected too, which shows that the response, not the
    // selection, decides the null answer.
    ASSERT_TRUE(answer_chooser(host, c.accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL)) << c.options;
    EXPECT_EQ(host.eval("return await window.__opened;"), c.answer) << c.options;
  }
}

TEST(FileChooser, ExtensionsMatchEitherCase) {
  // Letters become a pair of both cases, while digits and dots stay. A bracket is wrapped in
  // brackets to be matched literally: `a[1]` gives `[aA]`, `[[]`, `1`, `[]]`. A lone `*` stays
  // `*`, without the `*.` in front.
  const std::pair<const char*, const char*> cases[] = {
      {"md", "*.[mM][dD]"}, {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"}, {"*", "*"}, {"a[1]", "*.[aA][[]1[]]"}};
  for (const auto& [ext, pattern] : cases) EXPECT_EQ(gtk::extension_pattern(ext), pattern) << ext;
}

}  // namespace
}  // namespace qm::e2e
