// What the user writes outlives the program: each test runs the program twice on one home (two
// child processes of this binary, like two starts of the application), typing into the page in
// the first and reading it back in the second.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "e2e/page_driver_e2e.h"

namespace qm::e2e {
namespace {

using page::editor_text;
using page::js_string;
using page::stored_records;
using page::wait_for;

constexpr const char* kStepVariable = "QM_E2E_PAGE_STEP";
constexpr const char* kHomeVariable = "QM_E2E_PAGE_HOME";
constexpr const char* kArgumentVariable = "QM_E2E_PAGE_ARG";
constexpr std::string_view kReportPrefix = "page-step-report: ";

constexpr const char* kJournalText = "Kept in the journal";
constexpr const char* kNoteText = "Written just before closing";

constexpr const char* kTodayKey =
    "(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-"
    "${String(d.getDate()).padStart(2, '0')}`; })()";

std::string editor_contains(const std::string& text) {
  return "[...document.querySelectorAll('.cm-editor .cm-line')].map((l) => "
         "l.textContent).join('\\n').includes(" +
         js_string(text) + ")";
}

// The stored note whose content holds `text`, or null.
nlohmann::json stored_note_with(const Host& host, const std::string& text) {
  for (const auto& note : stored_records(host, "notes")) {
    if (note.value("content", "").find(text) != std::string::npos) return note;
  }
  return nullptr;
}

// Closes the window as the user does (the window manager's close) and waits until it is gone.
bool close_window(Host& host) {
  gtk_window_close(host.main().window());
  return host.pump_until([&] { return !host.platform().has_open_windows(); });
}

// First start on a fresh home: Today makes the journal from the daily template; typing in it is
// saved by the editor's own auto-save before the window is closed.
nlohmann::json journal_write(Host& host, const std::string&) {
  nlohmann::json report;
  report["startAddress"] = webkit_web_view_get_uri(host.main().view());
  report["journalShown"] = wait_for(host, editor_contains("I am grateful for:"));
  report["textAtStart"] = editor_text(host);
  report["typed"] = page::focus_editor_end(host);
  page::type_text(host, std::string("\n") + kJournalText);
  report["saved"] = host.pump_until([&] { return !stored_note_with(host, kJournalText).is_null(); });
  report["closed"] = close_window(host);
  return report;
}

// The next start: Today shows the same journal note, with what was typed.
nlohmann::json journal_read(Host& host, const std::string&) {
  nlohmann::json report;
  report["startAddress"] = webkit_web_view_get_uri(host.main().view());
  report["journalShown"] = wait_for(host, editor_contains(kJournalText));
  report["text"] = editor_text(host);
  const std::string today = host.eval("return " + std::string(kTodayKey) + ";");
  std::map<std::string, std::string> tag_names;
  for (const auto& tag : stored_records(host, "tags")) tag_names[tag["id"]] = tag["name"];
  report["journals"] = nlohmann::json::array();
  for (const auto& note : stored_records(host, "notes")) {
    if (note["dailyDate"].is_null()) continue;
    nlohmann::json tags = nlohmann::json::array();
    for (const auto& id : note["tagIds"]) tags.push_back(tag_names[id]);
    report["journals"].push_back({{"today", note["dailyDate"] == today}, {"tags", tags}});
  }
  return report;
}

// A new blank note from the notes list, typed into, and the window closed at once: before the
// auto-save's quiet time is over, so only the close hook can save the text.
nlohmann::json note_write(Host& host, const std::string&) {
  nlohmann::json report;
  const bool opened = page::click(host, "[data-testid=sidebar] a[href='/notes']") &&
                      wait_for(host, "document.querySelector('[data-testid=notes-view]') !== null") &&
                      page::make_blank_note(host);
  report["opened"] = opened;
  report["id"] = host.eval("return location.pathname.split('/')[2];");
  report["typed"] = page::focus_editor_end(host);
  page::type_text(host, kNoteText);
  // The user sees the text, then closes.
  (void)wait_for(host, editor_contains(kNoteText));
  report["shownBeforeClose"] = editor_text(host);
  report["savedBeforeClose"] = !stored_note_with(host, kNoteText).is_null();
  report["closed"] = close_window(host);
  return report;
}

// The next start: the note's page shows the text typed before the close.
nlohmann::json note_read(Host& host, const std::string& id) {
  nlohmann::json report;
  report["opened"] = host.load("quillmoor://app/notes/" + id);
  report["shown"] = wait_for(host, editor_contains(kNoteText));
  report["text"] = editor_text(host);
  report["stored"] = host.pump_until([&] { return !stored_note_with(host, kNoteText).is_null(); });
  const auto note = stored_note_with(host, kNoteText);
  report["storedId"] = note.is_null() ? nlohmann::json() : note["id"];
  return report;
}

// The next start after the profile was moved about: the note as note_read finds it, and the lines
// the page shows in its notices.
nlohmann::json note_read_with_notices(Host& host, const std::string& id) {
  nlohmann::json report = note_read(host, id);
  (void)wait_for(host, "document.querySelector('[data-testid=sidebar]') !== null");
  host.pump_for(300);  // a notice queued at start is shown as the frame mounts
  report["notices"] =
      host.eval("return [...document.querySelectorAll('[role=alert]')].map((n) => n.textContent.trim());");
  return report;
}

constexpr const char* kCalendarAddress = "quillmoor://app/calendar?date=2026-02-14&view=month";
constexpr const char* kSingleTitle = "Dentist";
constexpr const char* kSeriesTitle = "Yoga";

std::string month_cell(const std::string& day) { return "[data-testid=month-day][data-date='" + day + "']"; }

// Titles of the stored events.
std::set<std::string> stored_event_titles(const Host& host) {
  std::set<std::string> titles;
  for (const auto& event : stored_records(host, "events")) titles.insert(event.value("title", ""));
  return titles;
}

// Creates an event from a month cell's "+" in the dialog, weekly when `weekly`; "stored" once it
// is, else the step that failed.
std::string create_in_month(Host& host, const std::string& day, const std::string& title, bool weekly) {
  const std::string dialog = "[role=dialog]";
  if (!page::hover(host, month_cell(day))) return "hover";
  if (!page::click(host, month_cell(day) + " button[aria-label='New event']")) return "plus";
  if (!wait_for(
          host,
          "document.activeElement?.matches('[role=dialog] input[aria-label=\"Event title\"]') === true")) {
    return "focus";
  }
  page::type_text(host, title);
  if (weekly && !(page::click_text(host, dialog + " button", "No repeat") &&
                  wait_for(host, "document.querySelector('[role=option]') !== null") &&
                  page::click_text(host, "[role=option]", "Weekly"))) {
    return "repeat";
  }
  if (!page::click_text(host, dialog + " button", "Create")) return "create";
  return host.pump_until([&] { return stored_event_titles(host).count(title) == 1; }) ? "stored"
                                                                                      : "not stored";
}

// First start: a single event and a weekly series made in the month view's dialog.
nlohmann::json calendar_write(Host& host, const std::string&) {
  nlohmann::json report;
  report["opened"] = host.load(kCalendarAddress) &&
                     wait_for(host, "document.querySelector('[data-testid=month-view]') !== null");
  report["single"] = create_in_month(host, "2026-02-10", kSingleTitle, false);
  report["series"] = create_in_month(host, "2026-02-06", kSeriesTitle, true);
  report["closed"] = close_window(host);
  return report;
}

// The stored task titled `title`, or null.
nlohmann::json stored_task(const Host& host, const std::string& title) {
  for (const auto& task : stored_records(host, "tasks")) {
    if (task.value("title", "") == title) return task;
  }
  return nullptr;
}

constexpr const char* kTaskTitle = "Pay rent";

// Opens Tasks from the sidebar: the quick add makes a task with its tag; its row's date popup lies
// on top of the page; the check box completes it (scored once); then the window is closed.
nlohmann::json tasks_write(Host& host, const std::string&) {
  nlohmann::json report;
  report["opened"] = page::click(host, "[data-testid=sidebar] a[href='/tasks']") &&
                     wait_for(host, "document.querySelector('[data-testid=tasks-view]') !== null");
  report["focused"] = page::click(host, "input[placeholder='Add a task...']");
  page::type_text(host, std::string(kTaskTitle) + " #home\n");
  report["added"] = host.pump_until([&] { return !stored_task(host, kTaskTitle).is_null(); });
  const auto added = stored_task(host, kTaskTitle);
  std::map<std::string, std::string> tag_names;
  for (const auto& tag : stored_records(host, "tags")) tag_names[tag["id"]] = tag["name"];
  report["tags"] = nlohmann::json::array();
  if (!added.is_null()) {
    for (const auto& id : added["tagIds"]) report["tags"].push_back(tag_names[id]);
  }

  // Leaving the quick add hides its options row a moment later, which moves the list up: the
  // row is clicked once that has happened, as a person's next click would land.
  (void)page::click(host, "[data-testid=tasks-view] h1");
  (void)wait_for(host, "document.querySelector('[data-testid=quick-add-options]') === null");
  report["popupOpened"] = page::click(host, "[data-testid=task-main]") &&
                          page::click(host, "[data-date-picker] button[title='Pick date']") &&
                          wait_for(host, "document.querySelector('[data-date-popup]') !== null");
  report["popupOnTop"] = host.eval(
      "const p = document.querySelector('[data-date-popup]'); if (!p) return false;"
      "const r = p.getBoundingClientRect();"
      "return p.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));");
  report["popupClosed"] = page::click(host, "[data-testid=tasks-view] h1") &&
                          wait_for(host, "document.querySelector('[data-date-popup]') === null");

  report["checked"] = page::click(host, "[data-testid=task-row] [role=checkbox]");
  report["completed"] = host.pump_until([&] {
    const auto task = stored_task(host, kTaskTitle);
    return !task.is_null() && task["completed"] == true;
  });
  report["scored"] = host.pump_until([&] { return stored_records(host, "activity").size() >= 1; });
  report["closed"] = close_window(host);
  return report;
}

// The next start: both are shown; deleting the series asks natively, and only Yes deletes it.
nlohmann::json calendar_read_and_delete(Host& host, const std::string&) {
  nlohmann::json report;
  const std::string chip = month_cell("2026-02-20") + " [data-testid=month-chip]";
  report["opened"] = host.load(kCalendarAddress) &&
                     wait_for(host, "document.querySelector(" + js_string(chip) + ") !== null");
  report["single"] = wait_for(host, "document.querySelector(" + js_string(month_cell("2026-02-10")) +
                                        ").textContent.includes(" + js_string(kSingleTitle) + ")");
  report["stored"] = stored_event_titles(host);
  report["answers"] = nlohmann::json::array();
  for (const int answer : {GTK_RESPONSE_NO, GTK_RESPONSE_YES}) {
    nlohmann::json step;
    step["opened"] =
        page::click(host, chip) && wait_for(host, "document.querySelector('[role=dialog]') !== null");
    step["asked"] = page::click(host, "[role=dialog] button[aria-label='Delete event']") &&
                    host.pump_until([] { return !message_box_text().empty(); });
    step["question"] = message_box_text();
    step["answered"] = answer_message_box(answer);
    host.pump_for(300);  // an answer acted on is written by now
    step["stored"] = stored_event_titles(host);
    step["chipShown"] = host.eval("return document.querySelector(" + js_string(chip) + ") !== null;");
    if (answer == GTK_RESPONSE_NO) (void)page::click_text(host, "[role=dialog] button", "Cancel");
    report["answers"].push_back(step);
  }
  return report;
}

// The next start: the task is still completed and listed under Completed.
nlohmann::json tasks_read(Host& host, const std::string&) {
  nlohmann::json report;
  report["opened"] = page::click(host, "[data-testid=sidebar] a[href='/tasks']") &&
                     wait_for(host, "document.querySelector('[data-testid=tasks-view]') !== null");
  report["badge"] = wait_for(
      host, "document.querySelector('[data-tab=completed] [data-testid=tab-count]')?.textContent === '1'");
  report["shownCompleted"] =
      page::click(host, "[data-tab=completed]") &&
      wait_for(
          host,
          "[...document.querySelectorAll('[data-testid=task-row]')].some((r) => r.textContent.includes(" +
              js_string(kTaskTitle) +
              ") && r.querySelector('[role=checkbox]').getAttribute('aria-checked') === 'true')");
  const auto task = stored_task(host, kTaskTitle);
  report["storedCompleted"] = !task.is_null() && task["completed"] == true;
  nlohmann::json completions = nlohmann::json::array();
  for (const auto& event : stored_records(host, "activity")) {
    if (event["type"] == "task_complete") completions.push_back(event["metadata"]["taskId"]);
  }
  report["completions"] = completions;
  report["taskId"] = task.is_null() ? nlohmann::json() : task["id"];
  return report;
}

using Step = nlohmann::json (*)(Host&, const std::string&);

const std::map<std::string, Step>& steps() {
  static const std::map<std::string, Step> table = {
      {"JournalWrite", journal_write},
      {"JournalRead", journal_read},
      {"NoteWrite", note_write},
      {"NoteRead", note_read},
      {"CalendarWrite", calendar_write},
      {"CalendarReadAndDelete", calendar_read_and_delete},
      {"JournalWrite", journal_write},
      {"JournalRead", journal_read},
      {"NoteWrite", note_write},
      {"NoteRead", note_read},
      {"TasksWrite", tasks_write},
      {"TasksRead", tasks_read},
      {"NoteReadWithNotices", note_read_with_notices},
  };
  return table;
}

// One step in a child process: the program on the given home, the step, its report on stdout.
class StepRun : public ::testing::Test {
 public:
  explicit StepRun(Step step) : step_(step) {}
  void TestBody() override {
    make_test_home(std::getenv(kHomeVariable));
    const char* argument = std::getenv(kArgumentVariable);
    nlohmann::json report;
    {
      Host host;
      report = step_(host, argument ? argument : "");
    }  // ends like the program does: the window gone, the host torn down, then the process exits
    std::cout << kReportPrefix << report.dump() << std::endl;
  }

 private:
  Step step_;
};

// Registered only in a child started for one step, so neither the normal run nor the test listing
// ever shows it.
[[maybe_unused]] const bool step_registered = [] {
  const char* name = std::getenv(kStepVariable);
  if (name == nullptr || steps().count(name) == 0) return false;
  const Step step = steps().at(name);
  ::testing::RegisterTest("PageStep", name, nullptr, nullptr, __FILE__, __LINE__,
                          [step]() -> ::testing::Test* { return new StepRun(step); });
  return true;
}();

// Runs one step as a fresh start of the program on `home`; its report, or {"failed": output}.
nlohmann::json run_step(const std::string& step, const std::string& home, const std::string& argument = "") {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=PageStep." + step;
  gchar* argv[] = {const_cast<gchar*>(self.c_str()), const_cast<gchar*>(filter.c_str()), nullptr};
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, kStepVariable, step.c_str(), TRUE);
  env = g_environ_setenv(env, kHomeVariable, home.c_str(), TRUE);
  env = g_environ_setenv(env, kArgumentVariable, argument.c_str(), TRUE);
  gchar *out = nullptr, *err = nullptr;
  gint status = -1;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, argv, env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
  g_strfreev(env);
  const std::string output = std::string(out ? out : "") + (err ? err : "");
  g_free(out);
  g_free(err);
  if (!spawned) {
    const std::string message = error->message;
    g_error_free(error);
    return {{"failed", message}};
  }
  const auto at = output.rfind(kReportPrefix);
  if (!g_spawn_check_wait_status(status, nullptr) || at == std::string::npos) return {{"failed", output}};
  const auto end = output.find('\n', at);
  return nlohmann::json::parse(output.substr(at + kReportPrefix.size(), end - at - kReportPrefix.size()));
}

// A fresh home for one test, removed afterwards.
class PageRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-e2e-page-XXXXXX";
    home_ = g_mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  std::string home_;
};

TEST_F(PageRestart, TodaysJournalStartsFromTheTemplateAndKeepsWhatWasTyped) {
  const auto first = run_step("JournalWrite", home_);
  ASSERT_FALSE(first.contains("failed")) << first["failed"];
  EXPECT_EQ(first["startAddress"], "quillmoor://app/");
  ASSERT_EQ(first["journalShown"], true) << first.dump();
  const std::string template_text = first["textAtStart"];
  for (const char* line :
       {"Morning", "I am grateful for:", "Today I will focus on:", "Afternoon",
        "Notes & thoughts:", "Evening", "Three good things that happened today:", "What did I learn?"}) {
    EXPECT_NE(template_text.find(line), std::string::npos) << line << " in " << template_text;
  }
  EXPECT_EQ(first["typed"], true);
  EXPECT_EQ(first["saved"], true);
  EXPECT_EQ(first["closed"], true);

  const auto second = run_step("JournalRead", home_);
  ASSERT_FALSE(second.contains("failed")) << second["failed"];
  EXPECT_EQ(second["startAddress"], "quillmoor://app/");
  EXPECT_EQ(second["journalShown"], true) << second.dump();
  // The same note, not a second one made from the template: the template text is still there too.
  EXPECT_EQ(second["text"], template_text + "\n" + kJournalText);
  EXPECT_EQ(second["journals"], nlohmann::json::parse(R"([{"today": true, "tags": ["personal"]}])"));
}

TEST_F(PageRestart, NoteTextTypedJustBeforeAnImmediateCloseIsKept) {
  const auto first = run_step("NoteWrite", home_);
  ASSERT_FALSE(first.contains("failed")) << first["failed"];
  ASSERT_EQ(first["opened"], true) << first.dump();
  EXPECT_EQ(first["typed"], true);
  EXPECT_EQ(first["shownBeforeClose"], kNoteText);
  // Otherwise the auto-save and not the close would have kept it.
  EXPECT_EQ(first["savedBeforeClose"], false);
  EXPECT_EQ(first["closed"], true);

  const auto second = run_step("NoteRead", home_, first["id"]);
  ASSERT_FALSE(second.contains("failed")) << second["failed"];
  EXPECT_EQ(second["opened"], true) << second.dump();
  EXPECT_EQ(second["shown"], true) << second.dump();
  EXPECT_EQ(second["text"], kNoteText);
  EXPECT_EQ(second["stored"], true);
  EXPECT_EQ(second["storedId"], first["id"]);
}

TEST_F(PageRestart, CalendarEventsOutliveARestartAndASeriesGoesOnlyAfterYes) {
  const auto first = run_step("CalendarWrite", home_);
  ASSERT_FALSE(first.contains("failed")) << first["failed"];
  ASSERT_EQ(first["opened"], true) << first.dump();
  EXPECT_EQ(first["single"], "stored") << first.dump();
  EXPECT_EQ(first["series"], "stored") << first.dump();
  EXPECT_EQ(first["closed"], true);

  const auto second = run_step("CalendarReadAndDelete", home_);
  ASSERT_FALSE(second.contains("failed")) << second["failed"];
  ASSERT_EQ(second["opened"], true) << second.dump();
  EXPECT_EQ(second["single"], true) << second.dump();
  EXPECT_EQ(second["stored"], nlohmann::json::parse(R"(["Dentist", "Yoga"])"));
  ASSERT_EQ(second["answers"].size(), 2u) << second.dump();
  const auto& no = second["answers"][0];
  EXPECT_EQ(no["asked"], true) << no.dump();
  EXPECT_EQ(no["question"], "Delete \"Yoga\" and every occurrence of it?");
  EXPECT_EQ(no["stored"], nlohmann::json::parse(R"(["Dentist", "Yoga"])"));
  EXPECT_EQ(no["chipShown"], true);
  const auto& yes = second["answers"][1];
  EXPECT_EQ(yes["asked"], true) << yes.dump();
  EXPECT_EQ(yes["stored"], nlohmann::json::parse(R"(["Dentist"])"));
  EXPECT_EQ(yes["chipShown"], false);
}

TEST_F(PageRestart, ATaskCompletedInTasksIsStillCompletedAfterARestart) {
  const auto first = run_step("TasksWrite", home_);
  ASSERT_FALSE(first.contains("failed")) << first["failed"];
  ASSERT_EQ(first["opened"], true) << first.dump();
  EXPECT_EQ(first["focused"], true);
  ASSERT_EQ(first["added"], true) << first.dump();
  EXPECT_EQ(first["tags"], nlohmann::json::parse(R"(["home"])"));
  EXPECT_EQ(first["popupOpened"], true) << first.dump();
  EXPECT_EQ(first["popupOnTop"], true) << first.dump();
  EXPECT_EQ(first["popupClosed"], true) << first.dump();
  EXPECT_EQ(first["checked"], true);
  EXPECT_EQ(first["completed"], true);
  EXPECT_EQ(first["scored"], true);
  EXPECT_EQ(first["closed"], true);

  const auto second = run_step("TasksRead", home_);
  ASSERT_FALSE(second.contains("failed")) << second["failed"];
  EXPECT_EQ(second["opened"], true) << second.dump();
  EXPECT_EQ(second["badge"], true) << second.dump();
  EXPECT_EQ(second["shownCompleted"], true) << second.dump();
  EXPECT_EQ(second["storedCompleted"], true);
  EXPECT_EQ(second["completions"], nlohmann::json::array({second["taskId"]}));
}

namespace fs = std::filesystem;

// Where an earlier build kept the web view's profile, and where it lives now.
struct ProfilePlaces {
  std::filesystem::path old_folder, new_folder;
  explicit ProfilePlaces(const std::string& home)
      : old_folder(fs::path(home) / "data" / "app.quillmoor.desktop"),
        new_folder(fs::path(home) / "data" / "app.quillmoor.desktop-webview") {}
  // Puts the profile back where an earlier build had it.
  void move_back() const {
    fs::create_directories(old_folder);
    for (const auto& entry : fs::directory_iterator(new_folder))
      fs::rename(entry.path(), old_folder / entry.path().filename());
    fs::remove(new_folder);
  }
};

TEST_F(PageRestart, AProfileThatCannotMoveStaysInUseAndThePageSaysWhy) {
  const auto written = run_step("NoteWrite", home_);
  ASSERT_EQ(written.value("closed", false), true) << written.dump();
  const ProfilePlaces places(home_);
  places.move_back();
  // A file where the new folder goes: the moved profile cannot be renamed into place.
  std::ofstream(places.new_folder) << "in the way";

  const auto read = run_step("NoteReadWithNotices", home_, written["id"].get<std::string>());
  EXPECT_EQ(read.value("shown", false), true) << read.dump();
  EXPECT_EQ(read["storedId"], written["id"]) << read.dump();
  const std::string notice =
      "The data folder could not be moved (app.quillmoor.desktop-webview: Not a directory); quillmoor keeps "
      "using the old one.";
  EXPECT_EQ(read["notices"], nlohmann::json::array({notice})) << read.dump();
  EXPECT_TRUE(fs::exists(places.old_folder / "storage"));
  EXPECT_FALSE(fs::exists(places.new_folder.string() + ".moving"));
}

TEST_F(PageRestart, WithBothProfilesTheNewOneIsUsedAndTheOldOneLeavesTheDataFolder) {
  const auto written = run_step("NoteWrite", home_);
  ASSERT_EQ(written.value("closed", false), true) << written.dump();
  const ProfilePlaces places(home_);
  // An earlier build's profile beside the one in use: a copy of it, as old builds left behind.
  fs::create_directories(places.old_folder);
  fs::copy(places.new_folder, places.old_folder, fs::copy_options::recursive);

  const auto read = run_step("NoteReadWithNotices", home_, written["id"].get<std::string>());
  EXPECT_EQ(read["storedId"], written["id"]) << read.dump();
  EXPECT_EQ(read["notices"], nlohmann::json::array()) << read.dump();
  EXPECT_FALSE(fs::exists(places.old_folder / "storage"));
  int retired = 0;
  for (const auto& entry : fs::directory_iterator(places.old_folder.parent_path())) {
    if (entry.path().filename().string().starts_with("app.quillmoor.desktop-former-profile-")) {
      ++retired;
      EXPECT_TRUE(fs::exists(entry.path() / "storage")) << entry.path();
    }
  }
  EXPECT_EQ(retired, 1);
}

}  // namespace
}  // namespace qm::e2e
