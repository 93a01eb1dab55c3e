// The Trash in the real window: a note is deleted for good only after a Yes in the host's native
// question.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::wait_for;

constexpr const char* kQuestion = "Permanently delete this note? This cannot be undone.";

bool stored(const Host& host, const std::string& id) {
  for (const auto& note : page::stored_records(host, "notes")) {
    if (note["id"] == id) return true;
  }
  return false;
}

const std::string kRow = "[data-testid=trash-row]";

// A note of `title` put in the Trash, and the Trash open with it shown; its id, or none.
std::optional<std::string> trashed_note_shown(const Host& host, const std::string& title) {
  if (!host.load("quillmoor://app/trash?devapi") || !wait_for(host, "window.__qm_store !== undefined"))
    return {};
  const auto id = host.eval("const note = await window.__qm_store.createNote({ title: " + js_string(title) +
                            ", content: 'x' });"
                            "await window.__qm_store.updateNote(note.id, { archived: true });"
                            "return note.id;");
  if (!id.is_string() || !host.load("quillmoor://app/trash") ||
      !wait_for(host,
                "document.querySelector('[data-testid=trash-title]')?.textContent === " + js_string(title)))
    return {};
  return id.get<std::string>();
}

TEST(PageTrash, DeleteGoesOnlyAfterYes) {
  Host& host = shared_host();
  const auto id = trashed_note_shown(host, "Doomed");
  ASSERT_TRUE(id);
  const std::string& row = kRow;

  for (const auto& [answer, gone] : {std::pair{GTK_RESPONSE_NO, false}, std::pair{GTK_RESPONSE_YES, true}}) {
    ASSERT_TRUE(page::hover(host, row)) << gone;
    ASSERT_TRUE(page::click_text(host, row + " button", "Delete")) << gone;
    ASSERT_TRUE(host.pump_until([] { return message_box_text() == kQuestion; })) << message_box_text();
    ASSERT_TRUE(answer_message_box(answer));
    host.pump_for(300);  // an answer acted on is written and the list redrawn by now
    EXPECT_TRUE(host.pump_until([&] {
      const bool shown = host.eval("return document.querySelector(" + js_string(row) + ") !== null;") == true;
      return stored(host, *id) != gone && shown != gone;
    })) << "gone: "
        << gone;
  }
  EXPECT_TRUE(wait_for(host, "document.body.textContent.includes('Trash is empty')"));
  EXPECT_TRUE(message_box_text().empty());
}

// The question is one whose Yes cannot be undone: Enter, the default, answers No.
TEST(PageTrash, EnterAnswersNoToPermanentDelete) {
  Host& host = shared_host();
  const auto id = trashed_note_shown(host, "Kept by Enter");
  ASSERT_TRUE(id);
  const std::string& row = kRow;
  ASSERT_TRUE(page::hover(host, row));
  ASSERT_TRUE(page::click_text(host, row + " button", "Delete"));
  ASSERT_TRUE(host.pump_until([] { return message_box_text() == kQuestion; })) << message_box_text();
  EXPECT_EQ(message_box_default_response(), GTK_RESPONSE_NO);
  ASSERT_TRUE(press_key_in_message_box(GDK_KEY_Return));
  ASSERT_TRUE(host.pump_until([] { return message_box_text().empty(); }));
  host.pump_for(300);  // a Yes would have deleted it by now
  EXPECT_TRUE(stored(host, *id));
  EXPECT_TRUE(wait_for(host, "document.querySelector(" + js_string(row) + ") !== null"));
}

}  // namespace
}  // namespace qm::e2e
