// Import and export in the real window: a folder picked in GTK's folder chooser reaches the page
// with every file below it, and exported notes land in Downloads without overwriting each other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::click;
using page::js_string;
using page::wait_for;

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ImportExport, SelectFolderImportsAVaultWithItsFolders) {
  Host& host = shared_host();
  const std::filesystem::path vault = std::filesystem::path(current_home().root) / "picked" / "Vault";
  write_file(vault / "a.md", "# Vault note a\n");
  write_file(vault / "Projects" / "b.md", "# Vault note b\n");
  write_file(vault / "Projects" / "2024" / "c.md", "# Vault note c\n");
  write_file(vault / ".obsidian" / "app.md", "settings");

  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(page::import_folder(host, vault.string()));

  ASSERT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-result]')?.textContent.includes('✓ 3 "
                       "notes imported') === true"))
      << host.eval("return document.querySelector('[data-testid=import-view]')?.innerText;");
  std::map<std::string, nlohmann::json> folders;
  for (const auto& f : page::stored_records(host, "folders")) folders[f["id"]] = f;
  std::map<std::string, std::string> place;  // note title (its file's name) → folder path
  for (const auto& note : page::stored_records(host, "notes")) {
    const std::string title = note.value("title", "");
    if (note.value("content", "").rfind("# Vault note", 0) != 0) continue;
    std::string path;
    for (auto id = note["folderId"]; id.is_string(); id = folders[id]["parentId"])
      path = "/" + folders[id]["name"].get<std::string>() + path;
    place[title] = path;
  }
  EXPECT_EQ(place,
            (std::map<std::string, std::string>{{"a", ""}, {"b", "/Projects"}, {"c", "/Projects/2024"}}));
}

TEST(ImportExport, TwoNotesOfOneTitleGiveTwoFiles) {
  Host& host = shared_host();
  const std::filesystem::path downloads = current_home().downloads;
  ASSERT_TRUE(host.load("quillmoor://app/export?devapi"));
  ASSERT_TRUE(wait_for(host, "window.__qm !== undefined"));
  host.eval(
      "await window.__qm.createNote('Twin title', 'first twin'); "
      "await window.__qm.createNote('Twin title', 'second twin'); return null;");
  // The list is read when the page opens: open it again with both notes stored.
  ASSERT_TRUE(host.load("quillmoor://app/export"));
  ASSERT_TRUE(
      wait_for(host, "document.querySelectorAll('[data-testid=export-list] [role=checkbox]').length >= 2"));
  ASSERT_TRUE(click(host, "[data-testid=export-frontmatter]"));  // the files then hold the content alone
  ASSERT_TRUE(click(host, "[data-testid=export-button]"));

  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A download's file appears before its content is written: wait for both contents.
  const std::multiset<std::string> expected{"first twin", "second twin"};
  std::multiset<std::string> twins;
  EXPECT_TRUE(host.pump_until(
      [&] {
        twins.clear();
        for (const auto& entry : std::filesystem::directory_iterator(downloads)) {
          const std::string name = entry.path().filename().string();
          if (name.rfind("Twin title", 0) == 0 && entry.path().extension() == ".md")
            twins.insert(read(entry.path()));
        }
        return twins == expected;
      },
      20000))
      << "found " << nlohmann::json(twins).dump();
  EXPECT_TRUE(std::filesystem::exists(downloads / "Twin title.md"));
  EXPECT_TRUE(std::filesystem::exists(downloads / "Twin title (1).md"));
}

// The copy the host makes keeps every path, so links lead where they do in a browser: each of two
// same-named files is linked from its own folder, code and comments come through as written.
TEST(ImportExport, AVaultsLinksLeadToTheNotesOfTheirOwnFiles) {
  Host& host = shared_host();
  const std::filesystem::path vault = std::filesystem::path(current_home().root) / "picked" / "Linked";
  write_file(vault / "Work" / "Meeting.md", "Work agenda\n");
  write_file(vault / "Home" / "Meeting.md", "Home agenda\n");
  write_file(vault / "Home" / "Chores.md", "See [[Meeting]] and `a == b`\n");
  write_file(vault / "Work" / "Plan.md", "%% draft %%\nPlan for [[meeting]]\n");

  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(page::import_folder(host, vault.string()));
  ASSERT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-result]')?.textContent.includes('✓ 4 "
                       "notes imported') === true"))
      << host.eval("return document.querySelector('[data-testid=import-view]')?.innerText;");
  std::map<std::string, std::string> content;  // note id → content
  for (const auto& note : page::stored_records(host, "notes"))
    content[note["id"]] = note.value("content", "");
  std::map<std::string, std::string> leads;  // linking note's content → linked note's content
  for (const auto& link : page::stored_records(host, "links")) {
    const std::string from = content[link["sourceId"]];
    if (from == "See [[Meeting]] and `a == b`\n" || from == "\nPlan for [[meeting]]\n")
      leads[from] = content[link["targetId"]];
  }
  EXPECT_EQ(leads, (std::map<std::string, std::string>{{"See [[Meeting]] and `a == b`\n", "Home agenda\n"},
                                                       {"\nPlan for [[meeting]]\n", "Work agenda\n"}}));
  std::filesystem::remove_all(vault);
}

// A title longer than a file name may be is cut to whole characters, and so is the numbered
// name of its second save: both land in Downloads.
TEST(ImportExport, LongTitlesSaveUnderNamesTheFolderCanHold) {
  Host& host = shared_host();
  const std::filesystem::path downloads = current_home().downloads;
  std::string title;
  for (int i = 0; i < 130; ++i) title += "标";
  ASSERT_TRUE(host.load("quillmoor://app/export?devapi"));
  ASSERT_TRUE(wait_for(host, "window.__qm !== undefined"));
  host.eval("await window.__qm.createNote(" + js_string(title) + ", 'one'); await window.__qm.createNote(" +
            js_string(title) + ", 'two'); return null;");
  ASSERT_TRUE(host.load("quillmoor://app/export"));
  ASSERT_TRUE(
      wait_for(host, "document.querySelectorAll('[data-testid=export-list] [role=checkbox]').length >= 2"));
  ASSERT_TRUE(click(host, "[data-testid=export-frontmatter]"));
  ASSERT_TRUE(click(host, "[data-testid=export-button]"));

  std::set<std::string> names;
  EXPECT_TRUE(host.pump_until(
      [&] {
        names.clear();
        for (const auto& entry : std::filesystem::directory_iterator(downloads)) {
          const std::string name = entry.path().filename().string();
          if (name.rfind("标标标", 0) == 0 && entry.file_size() > 0) names.insert(name);
        }
        return names.size() >= 2;
      },
      20000))
      << host.eval("return document.querySelector('[data-testid=export-view]')?.innerText;");
  for (const auto& name : names) EXPECT_LE(name.size(), 255U) << name;
  EXPECT_TRUE(names.contains(title.substr(0, 84 * 3) + ".md")) << nlohmann::json(names).dump();
}

// Picks the folder in the Import view's chooser and starts the meter once the chooser has gone:
// while the host lists and copies the folder, the window must keep answering.
bool pick_folder_measured(const Host& host, const std::string& folder, std::unique_ptr<LoopGapMeter>& gaps) {
  if (!wait_for(host, "document.querySelector('[data-testid=import-source-obsidian]') !== null") ||
      !click(host, "[data-testid=import-source-obsidian]") ||
      !wait_for(host,
                "document.querySelector('[data-testid=import-pick]')?.textContent === 'Select Folder'") ||
      !click(host, "[data-testid=import-pick]") ||
      !host.pump_until([] { return page::open_chooser() != nullptr; }) ||
      !page::select_in_chooser(host, folder)) {
    return false;
  }
  // The chooser's own closing (GTK saving its state, the window redrawn) is not the host's doing.
  const bool answered = page::answer_chooser(host, GTK_RESPONSE_ACCEPT);
  gaps = std::make_unique<LoopGapMeter>();
  return answered;
}

// Picks of folders that are too big or change under the copy: the window keeps answering (its
// event loop never stops for long) and the page ends with the reason or the imported count.
TEST(ImportExport, AFolderOverTheFileLimitIsRefusedWithTheReasonWhileTheWindowAnswers) {
  Host& host = shared_host();
  const std::filesystem::path big = std::filesystem::path(current_home().root) / "picked" / "Everything";
  std::filesystem::create_directories(big);
  for (int i = 0; i <= 50'000; ++i) std::ofstream(big / ("n" + std::to_string(i) + ".md"));

  ASSERT_TRUE(host.load("quillmoor://app/import"));
  std::unique_ptr<LoopGapMeter> gaps;
  ASSERT_TRUE(pick_folder_measured(host, big.string(), gaps));
  EXPECT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-refused]')?.textContent.includes("
                       "'The folder holds more than 50,000 files; pick a smaller one.') === true"))
      << host.eval("return document.querySelector('[data-testid=import-view]')?.innerText;");
  EXPECT_LT(gaps->longest_ms(), LoopGapMeter::kAnsweringMs);
  // Nothing of the refused folder is left in the copy area.
  const std::filesystem::path mirror =
      std::filesystem::path(current_home().cache) / "app.quillmoor.desktop" / "folder-picks";
  EXPECT_TRUE(host.pump_until([&] { return std::filesystem::is_empty(mirror); })) << mirror;
  std::filesystem::remove_all(big);
}

TEST(ImportExport, AFolderThatChangesDuringTheCopyIsImportedWithoutTheVanishedFiles) {
  Host& host = shared_host();
  const std::filesystem::path vault = std::filesystem::path(current_home().root) / "picked" / "Busy";
  constexpr int kKept = 500;
  for (int i = 0; i < kKept; ++i)
    write_file(vault / ("note-" + std::to_string(i) + ".md"), "# Busy " + std::to_string(i) + "\n");

  // A sync client at work: files come and go while the host lists and copies.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (int n = 0; !stop; ++n) {
      const auto file = vault / ("sync-" + std::to_string(n % 50) + ".md");
      std::error_code ignored;
      if (n % 2 == 0) {
        std::ofstream(file) << "# Sync\n";
      } else {
        std::filesystem::remove(file, ignored);
      }
      // About as fast as a sync client writes; a tighter loop would only take the window's CPU.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  std::unique_ptr<LoopGapMeter> gaps;
  const bool picked = pick_folder_measured(host, vault.string(), gaps);
  const bool imported =
      picked && wait_for(host, "document.querySelector('[data-testid=import-result]') !== null");
  const double shown_at = gaps ? gaps->elapsed_ms() : 0;
  stop = true;
  churn.join();
  ASSERT_TRUE(imported) << host.eval(
      "return document.querySelector('[data-testid=import-view]')?.innerText;");
  const auto shown = host.eval("return document.querySelector('[data-testid=import-result]').textContent;");
  const std::string text = shown.is_string() ? shown.get<std::string>() : "";
  const auto at = text.find("✓ ");
  ASSERT_NE(at, std::string::npos) << text;
  const int count = std::stoi(text.substr(at + std::string("✓ ").size()));
  EXPECT_GE(count, kKept) << text;
  EXPECT_LE(count, kKept + 50) << text;
  EXPECT_LT(gaps->longest_ms(), LoopGapMeter::kAnsweringMs)
      << "at " << gaps->longest_at_ms() << " ms; the result showed at " << shown_at << " ms";
  std::filesystem::remove_all(vault);
}

}  // namespace
}  // namespace qm::e2e
