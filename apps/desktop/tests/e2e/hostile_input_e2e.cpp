// The window holds when the page or the update service hands it something hostile: the host stays
// up, refuses clearly, and a page that loads again starts with nothing of the one before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"
#include "support/https_stub_server.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::wait_for;

// Runs `call` (an expression giving a promise) in the page: {"value": …} or {"error": …}.
nlohmann::json settled(const Host& host, const std::string& call) {
  return host.eval("return await (" + call + ").then((value) => ({ value }), (error) => ({ error }));");
}

TEST(HostileInput, AnUpdateAnswerNestedTooDeepAtStartLeavesTheHostAnswering) {
  testing::TestCertificate cert;
  auto service = std::make_unique<testing::HttpsStubServer>(cert);
  // A release the page could use, and beside it a field nested 100,000 levels deep.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  service->route("/release",
                 {200, R"({"version":"9.9.9","platforms":{"linux-x86_64":{"url":")" + service->base_url() +
                           R"(/dl/q.AppImage","signature":"c2lnbmF0dXJl"}},"extra":)" + deep + "}"});
  Host host([&](AppManifest& manifest) {
    manifest.updater.endpoints = {service->base_url() + "/release"};
    manifest.updater.ca_file = cert.pem_path();
  });
  // The page asks the service at every start.
  ASSERT_TRUE(host.pump_until([&] { return !service->requests().empty(); }));
  host.pump_for(500);

  EXPECT_EQ(settled(host, "window.__QUILLMOOR__.invoke('plugin:updater|check', {})"),
            nlohmann::json({{"error", "the updater response is nested deeper than 64 levels"}}));
  EXPECT_EQ(settled(host, "window.__QUILLMOOR__.invoke('check_for_updates')"),
            nlohmann::json({{"value", "Current version: " QM_APP_VERSION}}));
}

TEST(HostileInput, AVeryLongLinkClickedInANoteIsRefusedAndTheHostGoesOn) {
  Host& host = shared_host();
  const std::string address = "https://example.com/?q=" + std::string(40'000, 'a');
  ASSERT_TRUE(host.load("quillmoor://app/notes?devapi"));
  ASSERT_TRUE(wait_for(host, "window.__qm_store !== undefined"));
  const auto id = host.eval("return (await window.__qm_store.createNote({ title: 'Far away', content: " +
                            js_string("First line\n\n[far away](" + address + ")\n") + " })).id;");
  ASSERT_TRUE(id.is_string()) << id.dump();
  ASSERT_TRUE(host.load("quillmoor://app/notes/" + id.get<std::string>()));
  ASSERT_TRUE(wait_for(host, "document.querySelector('.cm-link') !== null"));

  // Ctrl with a click on the link's text; its brackets and address are hidden away from the caret.
  ASSERT_TRUE(page::click(host, ".cm-link:not(.cm-formatting):not(.cm-url)", GDK_CONTROL_MASK));
  EXPECT_TRUE(wait_for(host,
                       "[...document.querySelectorAll('[role=alert]')].some((n) => "
                       "n.textContent.includes('Opening the link failed.'))"));
  // Nothing reached the system's browser, and the host answers as before.
  host.pump_for(300);
  EXPECT_EQ(opened_addresses().find("example.com/?q="), std::string::npos);
  EXPECT_EQ(
      settled(host, "window.__QUILLMOOR__.invoke('plugin:links|open', { path: " + js_string(address) + " })"),
      nlohmann::json({{"error", "Address too long to open (40023 characters, at most 8192)"}}));
  EXPECT_EQ(host.eval("return location.pathname;"), "/notes/" + id.get<std::string>());
}

TEST(HostileInput, APageThatLoadsAgainFindsNothingTheOneBeforeOpened) {
  Host& host = shared_host();
  const std::filesystem::path folder = current_home().data + "/app.quillmoor.desktop";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "kept-open.md").string();
  std::ofstream(file) << "kept";
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const auto opened =
      settled(host, "window.__QUILLMOOR__.invoke('plugin:fs|open', { path: " + js_string(file) + " })");
  ASSERT_TRUE(opened.contains("value")) << opened.dump();
  const std::string read =
      "window.__QUILLMOOR__.invoke('plugin:fs|read', { rid: " + opened["value"].dump() + ", len: 4 })";
  ASSERT_TRUE(settled(host, read).contains("value"));

  webkit_web_view_reload(host.main().view());
  host.pump_for(50);
  ASSERT_TRUE(host.wait_ready());
  EXPECT_EQ(settled(host, read),
            nlohmann::json({{"error", "resource id " + opened["value"].dump() + " is invalid"}}));
}

}  // namespace
}  // namespace qm::e2e
