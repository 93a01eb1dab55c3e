// Folder picks in the real window: one at a time, each ending in the page with its result, and
// none outliving the document that asked for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"
#include "platform/gtk/folder_pick.h"

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;
using page::click;
using page::js_string;
using page::wait_for;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Where a test leaves what is to be looked at by a person (the window's snapshots).
std::string output_file(const char* name) {
  fs::create_directories(QM_E2E_OUTPUT_DIR);
  return (fs::path(QM_E2E_OUTPUT_DIR) / name).string();
}

fs::path mirror() { return fs::path(current_home().cache) / "app.quillmoor.desktop" / "folder-picks"; }

std::string pick_button(const std::string& property) {
  return "document.querySelector('[data-testid=import-pick]')?." + property;
}

std::string shown_view(const Host& host) {
  const auto text = host.eval("return document.querySelector('[data-testid=import-view]')?.innerText;");
  return text.is_string() ? text.get<std::string>() : text.dump();
}

// Stored notes whose title starts with `prefix`: a picked vault names its notes by their files.
int stored_vault_notes(const Host& host, const std::string& prefix) {
  int count = 0;
  for (const auto& note : page::stored_records(host, "notes"))
    if (note.value("title", "").rfind(prefix, 0) == 0) ++count;
  return count;
}

fs::path make_vault(const std::string& name, int notes) {
  const fs::path vault = fs::path(current_home().root) / "picked" / name;
  for (int i = 0; i < notes; ++i)
    write_file(vault / (name + " " + std::to_string(i) + ".md"),
               "Note " + std::to_string(i) + " of " + name + "\n");
  return vault;
}

// The user's second press while a copy runs: the button is disabled, so it comes from another file
// input of the page (a script's, say), clicked for real.
bool press_another_folder_input(const Host& host) {
  host.eval(
      "const input = document.createElement('input'); input.type = 'file'; input.webkitdirectory = true;"
      "input.id = 'second-pick'; input.style.cssText = "
      "'position:fixed;left:10px;top:10px;width:80px;height:30px;z-index:99';"
      "document.body.append(input); return null;");
  return click(host, "#second-pick");
}

TEST(PagePick, ASecondPickDuringACopyIsToldSoAndTheFirstIsImported) {
  Host& host = shared_host();
  const fs::path vault = make_vault("Second", 40);
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  {
    // The copy waits here until the second pick has been tried.
    auto held = gtk::hold_folder_copies();
    ASSERT_TRUE(page::import_folder(host, vault.string()));
    ASSERT_TRUE(wait_for(host, pick_button("textContent") + " === 'Copying the folder… 0 files'"))
        << shown_view(host);
    EXPECT_TRUE(wait_for(host, pick_button("disabled") + " === true"));
    ASSERT_TRUE(press_another_folder_input(host));
    EXPECT_TRUE(wait_for(host,
                         "document.querySelector('[data-testid=import-busy]')?.textContent.includes('already "
                         "being copied') === true"))
        << shown_view(host);
    EXPECT_EQ(page::open_chooser(), nullptr) << "a second chooser opened";
    (void)host.snapshot(output_file("import-copying.png"));
  }
  ASSERT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-result]')?.textContent.includes('✓ 40 "
                       "notes imported') === true"))
      << shown_view(host);
  EXPECT_EQ(stored_vault_notes(host, "Second "), 40);
  // Read, so released: the copy goes.
  EXPECT_TRUE(host.pump_until([] { return fs::is_empty(mirror()); }));
}

TEST(PagePick, APickWhoseDocumentWentAwayIsAbandonedAndItsCopyRemoved) {
  Host& host = shared_host();
  const fs::path vault = make_vault("Reloaded", 30);
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  {
    auto held = gtk::hold_folder_copies();
    ASSERT_TRUE(page::import_folder(host, vault.string()));
    ASSERT_TRUE(wait_for(host, pick_button("textContent") + " === 'Copying the folder… 0 files'"))
        << shown_view(host);
    webkit_web_view_reload(host.main().view());
    host.pump_for(50);
    ASSERT_TRUE(host.wait_ready());
  }
  // The new document knows of no pick, and no copy is left for it.
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=import-source-obsidian]') !== null"));
  ASSERT_TRUE(click(host, "[data-testid=import-source-obsidian]"));
  EXPECT_TRUE(wait_for(host, pick_button("textContent") + " === 'Select Folder' && " +
                                 pick_button("disabled") + " === false"));
  EXPECT_TRUE(host.pump_until([] { return fs::is_empty(mirror()); })) << mirror();
  host.pump_for(500);  // a copy that still came would have been imported by now
  EXPECT_EQ(stored_vault_notes(host, "Reloaded "), 0);

  // The next pick of the new document goes through.
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(page::import_folder(host, vault.string()));
  EXPECT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-result]')?.textContent.includes('✓ 30 "
                       "notes imported') === true"))
      << shown_view(host);
}

TEST(PagePick, TheResultNamesWhatTheCopyRenamedAndLeftOut) {
  Host& host = shared_host();
  const fs::path vault = fs::path(current_home().root) / "picked" / "Mixed";
  write_file(vault / "plain.md", "# Mixed plain\n");
  write_file(vault / "caf\xE9.md", "# Mixed latin\n");
  write_file(fs::path(current_home().root) / "outside" / "secret.md", "# Outside\n");
  fs::create_symlink(fs::path(current_home().root) / "outside" / "secret.md", vault / "linked.md");
  // Nested past what a path may be: 30 folders of 200 letters.
  fs::create_directories(vault / "Deep");
  int fd = ::open((vault / "Deep").c_str(), O_RDONLY | O_DIRECTORY);
  const std::string level(200, 'd');
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(::openat(fd, "deep.md", O_WRONLY | O_CREAT, 0600));
  ::close(fd);

  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(page::import_folder(host, vault.string()));
  ASSERT_TRUE(wait_for(host,
                       "document.querySelector('[data-testid=import-result]')?.textContent.includes('✓ 2 "
                       "notes imported') === true"))
      << shown_view(host);
  const auto line = [&](const char* id) {
    const auto text = host.eval(std::string("return document.querySelector('[data-testid=") + id +
                                "]')?.textContent ?? null;");
    return text.is_string() ? text.get<std::string>() : std::string("(none)");
  };
  EXPECT_EQ(line("import-links"), "⏭ 1 link not followed· Mixed/linked.md");
  EXPECT_EQ(line("import-renamed"),
            "✎ 1 name could not be read and was renamed· Mixed/caf\\xE9.md → Mixed/café.md");
  // Named by its start and its end: the whole path runs to thousands of characters.
  const std::string deep = line("import-too-deep");
  EXPECT_TRUE(deep.starts_with("⏭ 1 folder skipped (nested too deep)· Mixed/Deep/ddd")) << deep;
  EXPECT_NE(deep.find("ddd…ddd"), std::string::npos) << deep;
  EXPECT_EQ(stored_vault_notes(host, "plain"), 1);
  EXPECT_EQ(stored_vault_notes(host, "café"), 1);
  (void)host.snapshot(output_file("import-left-out.png"));
}

TEST(PagePick, AFolderOfLinksOnlySaysSoInOneLine) {
  Host& host = shared_host();
  const fs::path vault = fs::path(current_home().root) / "picked" / "OnlyLinks";
  fs::create_directories(vault);
  write_file(fs::path(current_home().root) / "elsewhere" / "a.md", "# A\n");
  fs::create_symlink(fs::path(current_home().root) / "elsewhere" / "a.md", vault / "a.md");
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(page::import_folder(host, vault.string()));
  EXPECT_TRUE(wait_for(
      host,
      "document.querySelector('[data-testid=import-nothing]')?.textContent === " +
          js_string("Nothing to import: the folder holds only 1 symbolic link, which is not followed.")))
      << shown_view(host);
  EXPECT_TRUE(wait_for(host, pick_button("disabled") + " === false"));
}

// A home whose cache folder is a file: the window starts, and a folder pick is refused with why.
TEST(PagePick, WithoutAUsableCacheFolderPicksAreRefusedWithTheReason) {
  const std::string cache = current_home().root + "/cache-file";
  std::ofstream(cache) << "not a folder";
  const std::string kept = current_home().cache;
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  Host host;
  ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  ASSERT_TRUE(host.load("quillmoor://app/import"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=import-source-obsidian]') !== null"));
  ASSERT_TRUE(click(host, "[data-testid=import-source-obsidian]"));
  ASSERT_TRUE(click(host, "[data-testid=import-pick]"));
  EXPECT_TRUE(wait_for(host, "document.querySelector('[data-testid=import-refused]')?.textContent.includes(" +
                                 js_string(cache + " is not a folder") + ") === true"))
      << shown_view(host);
  EXPECT_EQ(page::open_chooser(), nullptr);
}

}  // namespace
}  // namespace qm::e2e
