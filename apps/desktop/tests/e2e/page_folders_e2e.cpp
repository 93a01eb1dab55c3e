// Deleting folders in the notes list of the real window: a folder with subfolders goes only after a
// Yes in the host's native question; its notes stay.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::click;
using page::js_string;
using page::wait_for;

constexpr const char* kQuestion = "Delete folder and all subfolders?";

// Stored folders by name.
std::map<std::string, std::string> stored_folders(const Host& host) {
  std::map<std::string, std::string> ids;
  for (const auto& folder : page::stored_records(host, "folders")) ids[folder["name"]] = folder["id"];
  return ids;
}

// Names of the folders the tree shows.
std::set<std::string> shown_folders(const Host& host) {
  const auto names = host.eval(
      "return [...document.querySelectorAll('[data-testid=folder-tree] [data-folder-id]')].map((row) => "
      "row.textContent.replace(/[+×]/g, '').trim());");
  return names.is_array() ? names.get<std::set<std::string>>() : std::set<std::string>();
}

std::string row_of(const std::string& id) {
  return "[data-testid=folder-tree] [data-folder-id=" + js_string(id) + "]";
}

// Presses a folder row's hover button ("New subfolder" or "Delete folder") as the user does.
bool press_row_button(const Host& host, const std::string& id, const std::string& title) {
  return page::hover(host, row_of(id)) && click(host, row_of(id) + " button[title=" + js_string(title) + "]");
}

// Makes a folder through the tree (at the top, or under `parent_id`) and gives its id.
std::optional<std::string> make_folder(const Host& host, const std::string& name,
                                       const std::optional<std::string>& parent_id = std::nullopt) {
  const bool opened = parent_id ? press_row_button(host, *parent_id, "New subfolder")
                                : page::click_text(host, "[data-testid=folder-tree] button", "+ New Folder");
  const auto field_state = [&] {
    return host
        .eval(
            "const f = document.querySelector('[data-testid=folder-tree] input');"
            "return JSON.stringify({ field: f?.value ?? null, active: "
            "document.activeElement?.outerHTML.slice(0, "
            "80), windowFocused: document.hasFocus() });")
        .dump();
  };
  if (!opened) {
    ADD_FAILURE() << "the field for " << name << " did not open";
    return std::nullopt;
  }
  if (!wait_for(host, "document.activeElement?.matches('[data-testid=folder-tree] input') === true")) {
    ADD_FAILURE() << "the field for " << name << " never had the focus: " << field_state();
    return std::nullopt;
  }
  page::type_text(host, name + "\n");
  std::optional<std::string> id;
  (void)host.pump_until([&] {
    const auto folders = stored_folders(host);
    if (folders.count(name) != 0) id = folders.at(name);
    return id && wait_for(host, "document.querySelector(" + js_string(row_of(*id)) + ") !== null", 100);
  });
  if (!id) {
    ADD_FAILURE() << name << " was typed but not stored or shown: " << field_state()
                  << ", stored: " << nlohmann::json(stored_folders(host)).dump();
  }
  return id;
}

bool open_notes(const Host& host) {
  return host.load("quillmoor://app/notes") &&
         wait_for(host, "document.querySelector('[data-testid=folder-tree] button') !== null");
}

TEST(PageFolders, AFolderWithSubfoldersGoesOnlyAfterYesAndItsNotesStay) {
  Host& host = shared_host();
  ASSERT_TRUE(open_notes(host));
  const auto projects = make_folder(host, "Projects");
  ASSERT_TRUE(projects);
  const auto drafts = make_folder(host, "Drafts", projects);
  ASSERT_TRUE(drafts);
  const auto old = make_folder(host, "Old drafts", drafts);
  ASSERT_TRUE(old);

  // A note made while "Drafts" is selected belongs to it.
  ASSERT_TRUE(click(host, row_of(*drafts)));
  ASSERT_TRUE(page::make_blank_note(host));
  const std::string note_id = host.eval("return location.pathname.split('/')[2];");
  ASSERT_TRUE(click(host, "[data-testid=sidebar] a[href='/notes']"));
  ASSERT_TRUE(wait_for(host, "document.querySelectorAll('[data-testid=note-row]').length === 1"));
  // The tree opened afresh, folded: open it down to "Old drafts".
  for (const auto& id : {*projects, *drafts}) {
    ASSERT_TRUE(wait_for(host, "document.querySelector(" + js_string(row_of(id)) + ") !== null"));
    ASSERT_TRUE(click(host, row_of(id) + " [data-testid=folder-chevron]"));
  }
  ASSERT_EQ(shown_folders(host), (std::set<std::string>{"Projects", "Drafts", "Old drafts"}));

  const std::set<std::string> tree = {"Projects", "Drafts", "Old drafts"};
  for (const auto& [answer, gone] : {std::pair{GTK_RESPONSE_NO, false}, std::pair{GTK_RESPONSE_YES, true}}) {
    ASSERT_TRUE(press_row_button(host, *projects, "Delete folder")) << gone;
    ASSERT_TRUE(host.pump_until([] { return message_box_text() == kQuestion; })) << message_box_text();
    ASSERT_TRUE(answer_message_box(answer));
    host.pump_for(300);  // an answer acted on is written and the tree reloaded by now
    ASSERT_TRUE(host.pump_until([&] {
      const auto stored = stored_folders(host);
      const auto shown = shown_folders(host);
      for (const auto& name : tree) {
        if ((stored.count(name) == 0) != gone || (shown.count(name) == 0) != gone) return false;
      }
      return true;
    })) << "gone: "
        << gone << ", shown: " << nlohmann::json(shown_folders(host)).dump();
  }
  EXPECT_TRUE(message_box_text().empty());
  // The selected folder went too: "All Notes" is selected, and lists every note, the one that was
  // in the folder included.
  nlohmann::json note;
  int listed = 0;
  for (const auto& stored : page::stored_records(host, "notes")) {
    if (stored["id"] == note_id) note = stored;
    if (stored["archived"] == false) ++listed;
  }
  EXPECT_TRUE(
      wait_for(host,
               "[...document.querySelectorAll('[data-testid=folder-tree] [role=treeitem]')].find((row) => "
               "row.textContent.includes('All Notes'))?.getAttribute('aria-selected') === 'true' && "
               "document.querySelectorAll('[data-testid=note-row]').length === " +
                   std::to_string(listed)));
  EXPECT_EQ(note.value("folderId", ""), *drafts) << note.dump();
  EXPECT_EQ(note.value("archived", true), false) << note.dump();
}

TEST(PageFolders, AFolderWithoutSubfoldersGoesWithoutAQuestion) {
  Host& host = shared_host();
  ASSERT_TRUE(open_notes(host));
  const auto lonely = make_folder(host, "Lonely");
  ASSERT_TRUE(lonely);
  ASSERT_TRUE(press_row_button(host, *lonely, "Delete folder"));
  EXPECT_TRUE(host.pump_until([&] { return stored_folders(host).count("Lonely") == 0; }));
  EXPECT_TRUE(wait_for(host, "document.querySelector(" + js_string(row_of(*lonely)) + ") === null"));
  EXPECT_TRUE(message_box_text().empty()) << message_box_text();
}

}  // namespace
}  // namespace qm::e2e
