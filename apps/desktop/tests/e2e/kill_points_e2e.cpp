// Nothing acknowledged is lost when the program is killed: a child process runs the real window
// and types into a note or into Today, reporting each edit once the store holds it; the test kills
// the child's whole process group at a seeded random moment, starts the program again and checks
// that the store opens whole and the text is what was acknowledged, or a later state of the
// typing, never less and never a mix; likewise an import, a restore of a backup and the first start
// after an upgrade are cut short and must leave a whole store. QM_KILL_POINTS sets the number of kills per
// surface (3 by default; 100 in the long run, 200 over the two typing surfaces) and QM_KILL_SEED the seed.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e/page_driver_e2e.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::wait_for;

constexpr const char* kStepVariable = "QM_KILL_STEP";
constexpr const char* kHomeVariable = "QM_KILL_HOME";
constexpr const char* kSurfaceVariable = "QM_KILL_SURFACE";
constexpr std::string_view kAckPrefix = "kill-ack: ";
constexpr std::string_view kReportPrefix = "kill-report: ";

constexpr const char* kTodayKey =
    "(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-"
    "${String(d.getDate()).padStart(2, '0')}`; })()";

// The words typed, in order, across every start: each run goes on where the stored text ends.
std::string word(int n) { return "w" + std::to_string(n) + " "; }

// The stored text of the surface's note: the note titled "Kill test", or today's journal.
std::string stored_text_expression(const std::string& surface) {
  const std::string pick =
      surface == "today" ? "n.dailyDate === " + std::string(kTodayKey) : "n.title === 'Kill test'";
  return "(await window.__qm_store.getNotes()).find((n) => " + pick + ")?.content ?? null";
}

// Opens the surface's editor; the note is made on the first start.
bool open_surface(Host& host, const std::string& surface) {
  if (!host.load("quillmoor://app/notes?devapi") || !wait_for(host, "window.__qm_store !== undefined"))
    return false;
  // Today shows its journal once the day's note is made from the template.
  if (surface == "today") {
    return host.load("quillmoor://app/today?devapi") &&
           wait_for(host, "document.querySelector('.cm-content')?.textContent.includes('grateful') === true");
  }
  auto id = host.eval(
      "return (await window.__qm_store.getNotes()).find((n) => n.title === 'Kill test')?.id ?? "
      "(await window.__qm_store.createNote({ title: 'Kill test', content: '' })).id;");
  return id.is_string() && host.load("quillmoor://app/notes/" + id.get<std::string>() + "?devapi") &&
         wait_for(host, "document.querySelector('.cm-content') !== null");
}

// The child: types word after word; each word is acknowledged once the stored note holds it.
void type_until_killed(Host& host, const std::string& surface) {
  const bool opened = open_surface(host, surface);
  if (!opened || !page::focus_editor_end(host)) {
    const auto seen = host.eval(
        "return `${document.activeElement?.className ?? 'none'} | ${document.body.innerText.slice(0, "
        "300)}`;");
    std::cout << kReportPrefix << (opened ? "not focused at " : "not opened at ")
              << webkit_web_view_get_uri(host.main().view()) << ": " << seen.dump() << std::endl;
    return;
  }
  const std::string read = "return " + stored_text_expression(surface) + ";";
  const auto at_start = host.eval(read);
  std::string stored = at_start.is_string() ? at_start.get<std::string>() : "";
  int next = 0;
  while (stored.find(word(next)) != std::string::npos) next++;
  for (;; next++) {
    page::type_text(host, word(next));
    if (!host.pump_until([&] {
          const auto now = host.eval(read);
          return now.is_string() && now.get<std::string>().find(word(next)) != std::string::npos;
        })) {
      continue;
    }
    std::cout << kAckPrefix << nlohmann::json(host.eval(read)).dump() << std::endl;
  }
}

// The child: imports the vault below the home; reports once the folder is handed to the page.
void import_until_killed(Host& host) {
  const std::string vault = std::string(std::getenv(kHomeVariable)) + "/picked/Vault";
  if (!host.load("quillmoor://app/import") || !page::import_folder(host, vault)) {
    std::cout << kReportPrefix << "not picked" << std::endl;
    return;
  }
  std::cout << kAckPrefix << "\"picked\"" << std::endl;
  host.pump_until([] { return false; }, 60000);
}

// The child: restores the backup below the home from Settings; reports once the file is handed to
// the page, and again once the page shows the restore done.
void restore_until_killed(Host& host) {
  const std::string backup = std::string(std::getenv(kHomeVariable)) + "/picked/backup.json";
  if (!host.load("quillmoor://app/settings") || !page::restore_backup(host, backup)) {
    std::cout << kReportPrefix << "not picked" << std::endl;
    return;
  }
  const gint64 picked = g_get_monotonic_time();
  std::cout << kAckPrefix << "\"picked\"" << std::endl;
  if (wait_for(
          host,
          "document.querySelector('[data-testid=restore-note]')?.textContent.startsWith('Added') === true",
          60000)) {
    std::cout << kAckPrefix
              << nlohmann::json({{"restoredAfterMs", (g_get_monotonic_time() - picked) / 1000}}).dump()
              << std::endl;
  }
  host.pump_until([] { return false; }, 60000);
}

constexpr int kOldNotes = 400;

// Replaces the page's database by one as the first version of the program left it: the stores of
// that version (dates partly as text, as it wrote them) and 400 notes, so that the next start
// upgrades it.
void seed_old_database(Host& host) {
  const bool opened =
      host.load("quillmoor://app/notes?devapi") && wait_for(host, "window.__qm_store !== undefined");
  const auto seeded = host.eval(R"(
    await window.__qm_store.close();
    await new Promise((resolve, reject) => {
      const r = indexedDB.deleteDatabase('quillmoor');
      r.onsuccess = resolve; r.onerror = () => reject(r.error);  // a blocked deletion goes on once closed
    });
    await new Promise((resolve, reject) => {
      const request = indexedDB.open('quillmoor', 1);
      request.onupgradeneeded = () => {
        const db = request.result;
        const notes = db.createObjectStore('notes', { keyPath: 'id' });
        for (const index of ['folderId', 'updatedAt', 'createdAt', 'pinned', 'archived', 'dailyDate'])
          notes.createIndex(index, index, { unique: false });
        const tasks = db.createObjectStore('tasks', { keyPath: 'id' });
        for (const index of ['completed', 'priority', 'dueDate', 'parentId', 'sortOrder'])
          tasks.createIndex(index, index, { unique: false });
        db.createObjectStore('tags', { keyPath: 'id' });
        const folders = db.createObjectStore('folders', { keyPath: 'id' });
        folders.createIndex('parentId', 'parentId', { unique: false });
        folders.createIndex('sortOrder', 'sortOrder', { unique: false });
        const links = db.createObjectStore('links', { keyPath: 'id' });
        links.createIndex('source', ['sourceType', 'sourceId'], { unique: false });
        links.createIndex('target', ['targetType', 'targetId'], { unique: false });
        for (let i = 0; i < )" + std::to_string(kOldNotes) +
                                R"(; i++) {
          const id = 'a' + String(i).padStart(20, '0');
          notes.put({ id, title: 'Old note ' + i, content: 'kept words of note ' + i, format: 'markdown', folderId: null,
                      tagIds: [], pinned: false, archived: false, wordCount: 5, dailyDate: null,
                      createdAt: '2024-01-02T03:04:05.000Z', updatedAt: new Date(Date.UTC(2024, 0, 3, 0, 0, i)) });
        }
        tasks.put({ id: 'b00000000000000000001', title: 'Old task', description: '', completed: false, completedAt: null,
                    priority: 3, dueDate: '2024-02-01T00:00:00.000Z', recurrence: null, tagIds: [], parentId: null,
                    sortOrder: 0, createdAt: '2024-01-02T03:04:05.000Z', updatedAt: '2024-01-02T03:04:05.000Z' });
      };
      request.onsuccess = () => { request.result.close(); resolve(); };
      request.onerror = () => reject(request.error);
    });
    return true;)");
  std::cout << kReportPrefix
            << nlohmann::json({{"seeded", opened && seeded == true}, {"answer", seeded}}).dump() << std::endl;
}

// The child: the first start after the old database was left, killed while it upgrades.
void start_until_killed(Host& host) {
  std::cout << kAckPrefix << "\"started\"" << std::endl;
  (void)host.wait_ready();
  host.pump_until([] { return false; }, 60000);
}

// The next start: the store's integrity report and the surface's stored text.
void read_back(Host& host, const std::string& surface) {
  nlohmann::json report;
  report["opened"] = host.load("quillmoor://app/notes?devapi") && wait_for(host, "window.__qm !== undefined");
  report["storeError"] = host.eval("return document.body.innerText.includes('could not be opened');");
  report["integrity"] = host.eval("return await window.__qm.checkIntegrity();");
  report["text"] = host.eval("return " + stored_text_expression(surface) + ";");
  report["oldNotes"] = host.eval(
      "return (await window.__qm_store.getNotes()).filter((n) => n.title.startsWith('Old note ') && "
      "n.content === 'kept words of note ' + n.title.slice(9) && n.updatedAt instanceof Date).length;");
  report["vaultNotes"] = host.eval(
      "return (await window.__qm_store.getNotes()).filter((n) => n.title.startsWith('Vault note ')).length;");
  // How many records of the backup each store holds.
  report["restored"] = host.eval(R"(
    const s = window.__qm_store, from = (list, key) => list.filter((r) => r[key].startsWith('Backup ')).length;
    const notes = (await s.getNotes()).filter((n) => n.title.startsWith('Backup '));
    let links = 0;
    for (const n of notes) links += (await s.getLinks('note', n.id)).length;
    return { tags: from(await s.getTags(), 'name'), folders: from(await s.getFolders(), 'name'), notes: notes.length,
             tasks: from(await s.getTasks(), 'title'), links, events: from(await s.getEvents(), 'title') };)");
  std::cout << kReportPrefix << report.dump() << std::endl;
}

class KillStep : public ::testing::Test {
 public:
  void TestBody() override {
    make_test_home(std::getenv(kHomeVariable));
    const std::string step = std::getenv(kStepVariable);
    const std::string surface = std::getenv(kSurfaceVariable);
    Host host;
    const std::map<std::string, std::function<void()>> steps = {
        {"type", [&] { type_until_killed(host, surface); }}, {"import", [&] { import_until_killed(host); }},
        {"restore", [&] { restore_until_killed(host); }},    {"seed-old", [&] { seed_old_database(host); }},
        {"start", [&] { start_until_killed(host); }},        {"read", [&] { read_back(host, surface); }},
    };
    steps.at(step)();
  }
};

// Registered only in a child started for one step.
[[maybe_unused]] const bool step_registered = [] {
  if (std::getenv(kStepVariable) == nullptr) return false;
  ::testing::RegisterTest("KillStep", "Run", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* { return new KillStep(); });
  return true;
}();

// The words that follow the last one of an acknowledged text ("… w7 " → "w8 w9 …").
std::string continuation_after(const std::string& acknowledged) {
  const auto w = acknowledged.rfind('w');
  const int last = w == std::string::npos ? -1 : std::atoi(acknowledged.c_str() + w + 1);
  std::string words;
  for (int n = last + 1; n < last + 200; n++) words += word(n);
  return words;
}

struct Child {
  GPid pid = 0;
  int out = -1;
};

Child spawn_step(const std::string& step, const std::string& home, const std::string& surface) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  gchar* argv[] = {const_cast<gchar*>(self.c_str()), const_cast<gchar*>("--gtest_filter=KillStep.Run"),
                   nullptr};
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, kStepVariable, step.c_str(), TRUE);
  env = g_environ_setenv(env, kHomeVariable, home.c_str(), TRUE);
  env = g_environ_setenv(env, kSurfaceVariable, surface.c_str(), TRUE);
  Child child;
  // A session of its own, so that one kill takes the program with every process it started.
  const bool spawned = g_spawn_async_with_pipes(
      nullptr, argv, env, G_SPAWN_DO_NOT_REAP_CHILD, [](gpointer) { setsid(); }, nullptr, &child.pid, nullptr,
      &child.out, nullptr, nullptr);
  g_strfreev(env);
  if (!spawned) child.pid = 0;
  return child;
}

// Reads whole lines from the child until `keep_reading` says stop or the child ends.
template <typename F>
void read_lines(int fd, F keep_reading) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!keep_reading(line)) return;
    }
  }
}

void kill_group(GPid pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(pid);
}

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : fallback;
}

// Runs one step to its end on `home` and gives its report.
nlohmann::json read_report(const std::string& home, const std::string& surface,
                           const std::string& step = "read") {
  Child reader = spawn_step(step, home, surface);
  if (reader.pid == 0) return {{"failed", "not started"}};
  nlohmann::json report;
  read_lines(reader.out, [&](const std::string& line) {
    if (line.rfind(kReportPrefix, 0) != 0) return true;
    report = nlohmann::json::parse(line.substr(kReportPrefix.size()));
    return false;
  });
  kill_group(reader.pid);
  close(reader.out);
  return report;
}

// The next start's report says the store opened without an error and every record and reference is whole.
::testing::AssertionResult opened_whole(const nlohmann::json& report) {
  if (report["opened"] == true && report["storeError"] == false &&
      report["integrity"]["problems"] == nlohmann::json::array()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the store did not come back whole: " << report.dump();
}

// The lines the child wrote before it was killed and not yet read.
std::vector<std::string> remaining_lines(int fd) {
  std::vector<std::string> lines;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  read_lines(fd, [&](const std::string& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

// What a step cut short said: whether it acknowledged its start, and the acknowledgements after that.
struct CutShort {
  bool started = false;
  std::vector<std::string> later;
};

// Runs `step` until its first acknowledgement, lets it go on for `after_ms` and kills it.
CutShort kill_after_start(const std::string& step, const std::string& home, const std::string& surface,
                          int after_ms) {
  CutShort cut;
  Child child = spawn_step(step, home, surface);
  if (child.pid == 0) return cut;
  read_lines(child.out, [&](const std::string& line) {
    cut.started = line.rfind(kAckPrefix, 0) == 0;
    return !cut.started && line.rfind(kReportPrefix, 0) != 0;
  });
  g_usleep(static_cast<gulong>(after_ms) * 1000);
  kill_group(child.pid);
  for (const std::string& line : remaining_lines(child.out))
    if (line.rfind(kAckPrefix, 0) == 0) cut.later.push_back(line.substr(kAckPrefix.size()));
  close(child.out);
  return cut;
}

class KillPoints : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-e2e-kill-XXXXXX";
    home_ = g_mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  std::string home_;
};

TEST_P(KillPoints, AcknowledgedTypingSurvivesAKill) {
  const std::string surface = GetParam();
  const int kills = setting("QM_KILL_POINTS", 3);
  std::mt19937 random(static_cast<unsigned>(setting("QM_KILL_SEED", 20261216)));
  int lost = 0;
  for (int k = 0; k < kills; k++) {
    // Kill after 1 to 4 acknowledged words, and up to 400 ms into the next.
    const int acks_before_kill = std::uniform_int_distribution<int>(1, 4)(random);
    const int extra_ms = std::uniform_int_distribution<int>(0, 400)(random);
    Child child = spawn_step("type", home_, surface);
    ASSERT_NE(child.pid, 0);
    std::string acknowledged;
    std::string last_line;
    int acks = 0;
    read_lines(child.out, [&](const std::string& line) {
      last_line = line;
      if (line.rfind(kAckPrefix, 0) != 0) return line.rfind(kReportPrefix, 0) != 0;
      acknowledged = nlohmann::json::parse(line.substr(kAckPrefix.size())).get<std::string>();
      return ++acks < acks_before_kill;
    });
    g_usleep(static_cast<gulong>(extra_ms) * 1000);
    kill_group(child.pid);
    close(child.out);
    ASSERT_EQ(acks, acks_before_kill)
        << "kill " << k << ": the child stopped before typing; it said last: " << last_line;

    const nlohmann::json report = read_report(home_, surface);
    ASSERT_TRUE(opened_whole(report)) << "kill " << k;
    const std::string text = report["text"].is_string() ? report["text"].get<std::string>() : "";
    // Typing only appends: a whole state is the acknowledged text followed by the start of the
    // words typed after it.
    const bool kept = text.rfind(acknowledged, 0) == 0 &&
                      continuation_after(acknowledged).rfind(text.substr(acknowledged.size()), 0) == 0;
    if (!kept) lost++;
    EXPECT_TRUE(kept) << "kill " << k << ": acknowledged «" << acknowledged << "», stored «" << text << "»";
    std::cout << "kill " << k << " (" << surface << "): " << acks << " acknowledged, stored " << text.size()
              << " characters" << std::endl;
  }
  std::cout << surface << ": " << kills << " kills, " << kills << " restarts, " << lost
            << " acknowledged edits lost" << std::endl;
  EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, KillPoints, ::testing::Values("note", "today"));

constexpr int kVaultNotes = 300;

TEST_F(KillPoints, AnImportCutShortLeavesAWholeStore) {
  const int kills = setting("QM_KILL_POINTS", 3);
  std::mt19937 random(static_cast<unsigned>(setting("QM_KILL_SEED", 20261216)));
  const std::filesystem::path vault = std::filesystem::path(home_) / "picked" / "Vault";
  for (int i = 0; i < kVaultNotes; i++) {
    const auto file = vault / ("Area " + std::to_string(i % 7)) / ("n" + std::to_string(i) + ".md");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "# Vault note " << i << "\nSee [[Vault note " << (i + 1) % kVaultNotes << "]] #tag"
                        << i % 11 << "\n";
  }
  int partly = 0;
  for (int k = 0; k < kills; k++) {
    const int after_ms = std::uniform_int_distribution<int>(0, 1500)(random);
    ASSERT_TRUE(kill_after_start("import", home_, "import", after_ms).started)
        << "kill " << k << ": the folder was not picked";

    const nlohmann::json report = read_report(home_, "import");
    ASSERT_TRUE(opened_whole(report)) << "kill " << k;
    // The notes of one import are written in one piece: every run before this one, whole or not at all.
    const int notes = report["vaultNotes"].get<int>();
    if (notes % kVaultNotes != 0) partly++;
    EXPECT_EQ(notes % kVaultNotes, 0)
        << "kill " << k << " after " << after_ms << " ms: " << notes << " notes";
    std::cout << "import kill " << k << " after " << after_ms << " ms: " << notes << " vault notes stored"
              << std::endl;
  }
  std::cout << "import: " << kills << " kills, " << kills << " restarts, " << partly
            << " imports partly stored" << std::endl;
}

// How many records of each store the backup holds.
const nlohmann::json kBackupCounts = {{"tags", 6},   {"folders", 4}, {"notes", 400},
                                      {"tasks", 60}, {"links", 200}, {"events", 40}};

// A record id as the page makes them (21 hex digits): `kind` then the number.
std::string backup_id(char kind, int n) {
  const std::string digits = std::to_string(n);
  return std::string(1, kind) + std::string(20 - digits.size(), '0') + digits;
}

// A backup of format version 1 holding kBackupCounts records that refer to each other: notes in
// folders with tags, links between notes, subtasks, tagged events.
nlohmann::json make_backup() {
  const auto count = [](const char* store) { return kBackupCounts[store].get<int>(); };
  const std::string at = "2026-03-01T09:00:00.000Z";
  nlohmann::json stores = {
      {"notes", nlohmann::json::array()},         {"tasks", nlohmann::json::array()},
      {"tags", nlohmann::json::array()},          {"folders", nlohmann::json::array()},
      {"links", nlohmann::json::array()},         {"noteTemplates", nlohmann::json::array()},
      {"taskTemplates", nlohmann::json::array()}, {"workflowTemplates", nlohmann::json::array()},
      {"events", nlohmann::json::array()},        {"_settings", nlohmann::json::array()}};
  for (int i = 0; i < count("tags"); i++)
    stores["tags"].push_back({{"id", backup_id('e', i)},
                              {"name", "Backup tag " + std::to_string(i)},
                              {"color", nullptr},
                              {"createdAt", at}});
  for (int i = 0; i < count("folders"); i++)
    stores["folders"].push_back(
        {{"id", backup_id('f', i)},
         {"name", "Backup folder " + std::to_string(i)},
         {"parentId", i == 0 ? nlohmann::json(nullptr) : nlohmann::json(backup_id('f', 0))},
         {"sortOrder", i},
         {"createdAt", at}});
  std::string body;
  for (int w = 0; w < 300; w++) body += "restored words ";
  for (int i = 0; i < count("notes"); i++)
    stores["notes"].push_back({{"id", backup_id('c', i)},
                               {"title", "Backup note " + std::to_string(i)},
                               {"content", body},
                               {"format", "markdown"},
                               {"folderId", backup_id('f', i % count("folders"))},
                               {"tagIds", {backup_id('e', i % count("tags"))}},
                               {"pinned", false},
                               {"archived", false},
                               {"wordCount", 600},
                               {"dailyDate", nullptr},
                               {"createdAt", at},
                               {"updatedAt", at}});
  for (int i = 0; i < count("tasks"); i++)
    stores["tasks"].push_back(
        {{"id", backup_id('d', i)},
         {"title", "Backup task " + std::to_string(i)},
         {"description", ""},
         {"completed", false},
         {"completedAt", nullptr},
         {"priority", 0},
         {"dueDate", nullptr},
         {"recurrence", nullptr},
         {"tagIds", {backup_id('e', i % count("tags"))}},
         {"parentId", i % 3 == 0 ? nlohmann::json(nullptr) : nlohmann::json(backup_id('d', i - i % 3))},
         {"sortOrder", i},
         {"createdAt", at},
         {"updatedAt", at}});
  for (int i = 0; i < count("links"); i++)
    stores["links"].push_back({{"id", backup_id('1', i)},
                               {"sourceType", "note"},
                               {"sourceId", backup_id('c', i)},
                               {"targetType", "note"},
                               {"targetId", backup_id('c', i + 1)},
                               {"label", nullptr},
                               {"createdAt", at}});
  for (int i = 0; i < count("events"); i++) {
    const std::string day = "2026-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
    stores["events"].push_back({{"id", backup_id('2', i)},
                                {"title", "Backup event " + std::to_string(i)},
                                {"startTime", day + "T10:00:00.000Z"},
                                {"endTime", day + "T11:00:00.000Z"},
                                {"allDay", false},
                                {"color", nullptr},
                                {"location", nullptr},
                                {"description", ""},
                                {"tagIds", {backup_id('e', i % count("tags"))}},
                                {"recurrence", nullptr},
                                {"timezone", nullptr},
                                {"createdAt", at},
                                {"updatedAt", at}});
  }
  return {{"formatVersion", 1},
          {"schemaVersion", 1},
          {"appVersion", "0.1.0"},
          {"exportedAt", at},
          {"stores", stores},
          {"stats",
           {{"noteCount", count("notes")},
            {"taskCount", count("tasks")},
            {"tagCount", count("tags")},
            {"eventCount", count("events")}}}};
}

TEST_F(KillPoints, ARestoreCutShortKeepsTheWholeBackupOrNone) {
  const int kills = setting("QM_KILL_POINTS", 3);
  std::mt19937 random(static_cast<unsigned>(setting("QM_KILL_SEED", 20261216)));
  const nlohmann::json none = {{"tags", 0},  {"folders", 0}, {"notes", 0},
                               {"tasks", 0}, {"links", 0},   {"events", 0}};
  int whole = 0, nothing = 0, half = 0;
  for (int k = 0; k < kills; k++) {
    // A fresh home each time: the backup goes into an empty store.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    std::filesystem::create_directories(std::filesystem::path(home_) / "picked");
    std::ofstream(std::filesystem::path(home_) / "picked" / "backup.json") << make_backup().dump(2);

    // From the file handed over to well after the restore is done (100 to 250 ms here).
    const int after_ms = std::uniform_int_distribution<int>(0, 600)(random);
    const CutShort cut = kill_after_start("restore", home_, "restore", after_ms);
    ASSERT_TRUE(cut.started) << "kill " << k << ": the backup was not picked";
    const std::string acknowledged = cut.later.empty() ? "" : cut.later.back();

    const nlohmann::json report = read_report(home_, "restore");
    ASSERT_TRUE(opened_whole(report)) << "kill " << k;
    const nlohmann::json& restored = report["restored"];
    if (restored == kBackupCounts)
      whole++;
    else if (restored == none)
      nothing++;
    else
      half++;
    EXPECT_TRUE(restored == kBackupCounts || restored == none)
        << "kill " << k << " after " << after_ms << " ms: " << restored.dump();
    // Once the page has said the restore is done, all of it is kept.
    if (!acknowledged.empty()) EXPECT_EQ(restored, kBackupCounts) << "kill " << k << ": " << acknowledged;
    std::cout << "restore kill " << k << " after " << after_ms << " ms: "
              << (restored == kBackupCounts ? "whole backup"
                  : restored == none        ? "none of it"
                                            : restored.dump())
              << (acknowledged.empty() ? "" : ", done " + acknowledged) << std::endl;
  }
  std::cout << "restore: " << kills << " kills, " << kills << " restarts, " << whole << " whole, " << nothing
            << " none, " << half << " partly restored" << std::endl;
}

TEST_F(KillPoints, AnUpgradeCutShortLosesNoOldRecord) {
  const int kills = setting("QM_KILL_POINTS", 3);
  std::mt19937 random(static_cast<unsigned>(setting("QM_KILL_SEED", 20261216)));
  int lost = 0;
  for (int k = 0; k < kills; k++) {
    // A fresh home each time: the old database is made anew and upgraded once.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    std::filesystem::create_directories(home_);
    const nlohmann::json seeded = read_report(home_, "old", "seed-old");
    ASSERT_EQ(seeded["seeded"], true) << seeded.dump();

    // From before the page starts to after the upgrade is done.
    const int after_ms = std::uniform_int_distribution<int>(0, 2500)(random);
    ASSERT_TRUE(kill_after_start("start", home_, "old", after_ms).started) << "kill " << k;

    const nlohmann::json report = read_report(home_, "old");
    ASSERT_TRUE(opened_whole(report)) << "kill " << k;
    EXPECT_EQ(report["oldNotes"], kOldNotes) << "kill " << k << " after " << after_ms << " ms";
    lost += kOldNotes - (report["oldNotes"].is_number() ? report["oldNotes"].get<int>() : 0);
    std::cout << "upgrade kill " << k << " after " << after_ms << " ms: " << report["oldNotes"]
              << " old notes read back" << std::endl;
  }
  std::cout << "upgrade: " << kills << " kills, " << kills << " restarts, " << lost << " old notes lost"
            << std::endl;
}

}  // namespace
}  // namespace qm::e2e
