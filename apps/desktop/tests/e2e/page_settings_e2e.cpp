// The Settings page in the real window: the update check against a local HTTPS update service,
// and backups saved into the Downloads folder, each reported only once the host has saved it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"
#include "support/https_stub_server.h"

namespace qm::e2e {
namespace {

using page::click;
using page::js_string;
using page::wait_for;

// The path the stub is asked for once the endpoint pattern is filled in: target linux, arch
// x86_64, current version 1.1.0. The stub's route matches only while the program reports these
// values, so a version change must be followed here.
constexpr const char* kRelease = "/linux/x86_64/1.1.0";

// A script condition for an exact match of the whole text. A missing element yields undefined,
// which equals no string, so the condition is false instead of throwing and can be polled while
// the page is still rendering.
std::string text_is(const std::string& test_id, const std::string& text) {
  return "document.querySelector('[data-testid=" + test_id + "]')?.textContent === " + js_string(text);
}

// Waiting for the export button's resting label means that the callers start from an idle page.
bool open_settings(const Host& host) {
  return host.load("quillmoor://app/settings") && wait_for(host, text_is("export-button", "Export"));
}

// Bare names without the folder, not descending into subfolders; a folder that does not exist
// throws.
std::set<std::string> files_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(PageSettings, TheUpdateCheckFollowsTheUpdateService) {
  testing::TestCertificate cert;
  // Held by pointer so that the test can destroy the service midway while the host keeps running.
  auto service = std::make_unique<testing::HttpsStubServer>(cert);
  service->route(kRelease, {200, nlohmann::json{{"version", "9.9.9"},
                                                {"platforms",
                                                 {{"linux-x86_64",
                                                   {{"url", service->base_url() + "/dl/quillmoor.AppImage"},
                                                    {"signature", "c2lnbmF0dXJl"}}}}}}
                                     .dump()});
  // The service must be up before the host is built, because its base address goes into the
  // manifest. The certificate file lets the updater accept the stub's HTTPS.
  Host host([&](AppManifest& manifest) {
    manifest.updater.endpoints = {service->base_url() + "/{{target}}/{{arch}}/{{current_version}}"};
    manifest.updater.ca_file = cert.pem_path();
  });
  ASSERT_TRUE(open_settings(host));
  EXPECT_TRUE(wait_for(
      host, "document.querySelector('[data-testid=desktop-line]')?.textContent.startsWith('Desktop app (')"));
  ASSERT_TRUE(wait_for(host, text_is("update-button", "Check now")));

  ASSERT_TRUE(click(host, "[data-testid=update-button]"));
  EXPECT_TRUE(wait_for(host, text_is("update-button", "Update to 9.9.9")));
  EXPECT_TRUE(wait_for(host, text_is("update-notice", "Version 9.9.9 is available.")));

  // The same path now answers 204 with no body, meaning no release. The button still reads "Update
  // to 9.9.9", and clicking it is expected to ask the service again, which also takes the notice
  // out of the page.
  service->route(kRelease, {204, ""});
  ASSERT_TRUE(click(host, "[data-testid=update-button]"));
  EXPECT_TRUE(wait_for(host, text_is("update-button", "✓ Up to date")));
  EXPECT_TRUE(wait_for(host, "document.querySelector('[data-testid=update-notice]') === null"));

  service.reset();  // the service is gone: nothing listens on its port any more
  ASSERT_TRUE(click(host, "[data-testid=update-button]"));
  EXPECT_TRUE(wait_for(host, text_is("update-button", "Check failed")));
}

TEST(PageSettings, TwoBackupsOnOneDayAreTwoFilesEachReportedOnceSaved) {
  Host& host = shared_host();
  const std::string downloads = current_home().downloads;
  ASSERT_TRUE(open_settings(host));
  // The host and its Downloads folder are shared with other tests, so only files that appear after
  // this snapshot count.
  const auto before = files_in(downloads);

  // Clicked at once: an export asked for while the store still starts waits for it.
  ASSERT_TRUE(click(host, "[data-testid=export-button]"));
  ASSERT_TRUE(wait_for(host, text_is("export-button", "✓ Downloaded")));
  const auto first_backup = host.eval("return localStorage.getItem('quillmoor_last_backup');");
  ASSERT_TRUE(first_backup.is_string()) << first_backup.dump();
  // The label has to return to "Export" first; otherwise the wait after the second click could be
  // met by the first export's "✓ Downloaded".
  ASSERT_TRUE(wait_for(host, text_is("export-button", "Export")));
  ASSERT_TRUE(click(host, "[data-testid=export-button]"));
  ASSERT_TRUE(wait_for(host, text_is("export-button", "✓ Downloaded")));

  std::set<std::string> added;
  for (const auto& name : files_in(downloads)) {
    if (!before.contains(name)) added.insert(name);
  }
  ASSERT_EQ(added.size(), 2u);
  // The day comes from the page's own record, not the test's clock: the first ten characters of a
  // stamp like 2025-01-01T00:00:00.000Z are 2025-01-01.
  const std::string day = first_backup.get<std::string>().substr(0, 10);
  EXPECT_EQ(added, (std::set<std::string>{"quillmoor-backup-" + day + ".json",
                                          "quillmoor-backup-" + day + " (1).json"}));
  for (const auto& name : added) {
    std::ifstream in(downloads + "/" + name);
    const auto backup = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(backup.value("formatVersion", 0), 1) << name;
  }
}

TEST(PageSettings, ABackupTheHostCannotSaveSaysExportFailedAndRecordsNothing) {
  Host& host = shared_host();
  const std::string downloads = current_home().downloads;
  ASSERT_TRUE(open_settings(host));
  // Plants a known backup time, so that any overwrite by the failed export shows, and wraps
  // console.error to collect each message as one line while still passing it on.
  host.eval(R"(
    localStorage.setItem('quillmoor_last_backup', '2025-01-01T00:00:00.000Z');
    window.__qmErrors = [];
    const log = console.error;
    console.error = (...parts) => { window.__qmErrors.push(parts.map(String).join(' ')); log(...parts); };)");
  // A plain file where the Downloads folder should be: the download cannot be written.
  std::filesystem::rename(downloads, downloads + ".away");
  std::ofstream(downloads) << "not a folder";

  ASSERT_TRUE(click(host, "[data-testid=export-button]"));
  // The result is kept and checked later, so that a failed wait cannot end the test before the
  // Downloads folder is back in place.
  const bool failed = wait_for(host, text_is("export-button", "Export failed"));
  // The plain file has to go first, since a folder cannot be renamed onto a file.
  std::filesystem::remove(downloads);
  std::filesystem::rename(downloads + ".away", downloads);
  EXPECT_TRUE(failed);
  EXPECT_EQ(host.eval("return localStorage.getItem('quillmoor_last_backup');"), "2025-01-01T00:00:00.000Z");
  // The reason is the host's: the file could not be written.
  const auto errors = host.eval("return window.__qmErrors;");
  ASSERT_EQ(errors.size(), 1u) << errors.dump();
  // Finding the prefix at position 0 means the message starts with it. The next check rules out a
  // failure in the page's database as the reported reason.
  EXPECT_EQ(errors[0].get<std::string>().rfind("[quillmoor] Export failed: ", 0), 0u) << errors.dump();
  EXPECT_EQ(errors[0].get<std::string>().find("IndexedDB"), std::string::npos) << errors.dump();
}

}  // namespace
}  // namespace qm::e2e
