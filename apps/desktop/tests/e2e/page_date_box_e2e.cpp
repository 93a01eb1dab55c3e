// The task editor's date box in the real window, by keyboard: WebKit's date segments send other
// events than Chromium's, so a typed date, a half-deleted one and a keyboard clear are checked here
// as the store keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::press_key;
using page::wait_for;

constexpr const char* kTitle = "Dentist in the window";

// The task's due day as the store holds it ("YYYY-MM-DD", local), or "none".
std::string stored_due_day(const Host& host) {
  for (const auto& task : page::stored_records(host, "tasks")) {
    if (task["title"] != kTitle) continue;
    if (task["dueDate"].is_null()) return "none";
    return host
        .eval("const d = new Date(" + task["dueDate"].dump() +
              ");"
              "return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate())"
              ".padStart(2, '0')}`;")
        .get<std::string>();
  }
  return "missing";
}

const std::string kBox = "document.querySelector('[data-testid=task-editor] input[type=date]')";

bool open_editor(const Host& host) {
  const std::string title =
      "[...document.querySelectorAll('[data-testid=task-title]')].some((e) => e.textContent === " +
      js_string(kTitle) + ")";
  return host.load("quillmoor://app/tasks") &&
         wait_for(host, "document.querySelector('[data-tab=upcoming]') !== null") &&
         page::click(host, "[data-tab=upcoming]") && wait_for(host, title) &&
         page::click_text(host, "[data-testid=task-title]", kTitle) && wait_for(host, kBox + " !== null");
}

// Focus from outside the box, then to its first segment as the arrow keys move it: where focus()
// puts the caret inside the box is the engine's choice (a loaded machine has seen the last one).
// The box can be drawn anew while a loaded machine answers the task late, so the focus is checked,
// not assumed.
bool focus_box(const Host& host) {
  (void)host.eval("const b = " + kBox + "; b?.blur(); b?.focus(); return true;");
  if (!wait_for(host, "(() => { const b = " + kBox +
                          "; if (!b) return false; if (document.activeElement !== b) { b.blur(); b.focus(); }"
                          " return document.activeElement === b; })()")) {
    return false;
  }
  press_key(host, GDK_KEY_Left);
  press_key(host, GDK_KEY_Left);
  return true;
}

// How many tries a typed date, and a clear, get. WebKit joins a segment's digits only when each
// follows the last within a second, and a starved machine can space even keys sent at once further
// apart, so the box then holds another date than the one typed. What the page must do is store the
// typed date; the typing itself is tried again.
constexpr int kTypingTries = 3;

// What the box shows, for a failure's message.
std::string box_state(const Host& host) {
  return host
      .eval("const b = " + kBox +
            "; return JSON.stringify({ value: b?.value, badInput: b?.validity.badInput, focused: "
            "document.activeElement === b, active: document.activeElement?.outerHTML.slice(0, 80) });")
      .dump();
}

TEST(PageDateBox, TypedHalfDeletedAndClearedByKeyboard) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/tasks?devapi"));
  ASSERT_TRUE(wait_for(host, "window.__qm_store !== undefined"));
  // Due in 20 days: the Upcoming tab lists it on any day the test runs.
  const auto made = host.eval(
      "const due = new Date(); due.setHours(0, 0, 0, 0); due.setDate(due.getDate() + 20);"
      "await window.__qm_store.createTask({ title: " +
      js_string(kTitle) +
      ", dueDate: due });"
      "return `${due.getFullYear()}-${String(due.getMonth() + 1).padStart(2, '0')}-${String(due.getDate())"
      ".padStart(2, '0')}`;");
  ASSERT_TRUE(made.is_string()) << made.dump();
  const std::string due = made.get<std::string>();
  ASSERT_TRUE(open_editor(host));
  ASSERT_TRUE(wait_for(host, kBox + ".value === " + js_string(due)));

  // One segment deleted: the box holds no whole date and the due day stays.
  ASSERT_TRUE(focus_box(host));
  press_key(host, GDK_KEY_BackSpace);
  EXPECT_TRUE(wait_for(host, kBox + ".value === ''"));
  host.pump_for(1500);  // past the typed-date settle time
  EXPECT_EQ(stored_due_day(host), due);

  // A whole date typed as the box shows it: WebKit moves to the next segment on the separator.
  const auto digits = host.eval(
      "const parts = new Intl.DateTimeFormat(undefined, { year: 'numeric', month: '2-digit', day: '2-digit' "
      "})"
      ".formatToParts(new Date(2031, 4, 17));"
      "return parts.map((p) => p.value).join('');");
  ASSERT_TRUE(digits.is_string()) << digits.dump();
  std::string shown;
  for (int attempt = 0; attempt < kTypingTries && shown != "2031-05-17"; ++attempt) {
    ASSERT_TRUE(open_editor(host));
    // The box shows the task's stored day before it is typed into (a loaded machine draws it late,
    // and the last try's date may still be on its way to the store).
    ASSERT_TRUE(host.pump_until([&] {
      const auto value = host.eval("return " + kBox + "?.value ?? null;");
      return value.is_string() && value.get<std::string>() == stored_due_day(host);
    }));
    ASSERT_TRUE(focus_box(host));
    page::type_at_once(host, digits.get<std::string>());
    shown = host.eval("return " + kBox + ".value;").get<std::string>();
    press_key(host, GDK_KEY_Tab);
  }
  ASSERT_EQ(shown, "2031-05-17") << "the box never took the typed digits as one date";
  EXPECT_TRUE(host.pump_until([&] { return stored_due_day(host) == "2031-05-17"; })) << stored_due_day(host);

  // Cleared segment by segment: no due date, also after a reload.
  ASSERT_TRUE(open_editor(host));
  ASSERT_TRUE(wait_for(host, kBox + ".value === '2031-05-17'"));
  // Every segment empty (a half-filled box is a bad input). A starved machine has lost the first
  // key after the focus; the keys are then pressed again.
  bool cleared = false;
  for (int attempt = 0; attempt < kTypingTries && !cleared; ++attempt) {
    ASSERT_TRUE(focus_box(host));
    for (const guint key :
         {GDK_KEY_BackSpace, GDK_KEY_Tab, GDK_KEY_BackSpace, GDK_KEY_Tab, GDK_KEY_BackSpace}) {
      press_key(host, key);
    }
    cleared = wait_for(host, kBox + ".value === '' && !" + kBox + ".validity.badInput", kDefaultWaitMs / 9);
  }
  if (!cleared) {
    std::filesystem::create_directories(QM_E2E_OUTPUT_DIR);
    (void)host.snapshot((std::filesystem::path(QM_E2E_OUTPUT_DIR) / "date-box-not-cleared.png").string());
  }
  ASSERT_TRUE(cleared) << box_state(host);
  (void)host.eval("await new Promise((r) => setTimeout(r, 0)); " + kBox + ".blur(); return true;");
  EXPECT_TRUE(host.pump_until([&] { return stored_due_day(host) == "none"; })) << stored_due_day(host);
  ASSERT_TRUE(host.load("quillmoor://app/tasks"));
  EXPECT_EQ(stored_due_day(host), "none");
}

}  // namespace
}  // namespace qm::e2e
