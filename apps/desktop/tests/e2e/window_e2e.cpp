// The real window: its size, the page served from the catalogue, the policy, deep links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

TEST(Window, OpensWithTitleSizeAndMinimum) {
  Host& host = shared_host();
  GtkWindow* window = host.main().window();
  EXPECT_STREQ(gtk_window_get_title(window), "quillmoor");
  int width = 0, height = 0;
  ASSERT_TRUE(host.pump_until([&] {
    gtk_window_get_size(window, &width, &height);
    return width == 1200 && height == 800;
  }));
  gtk_window_resize(window, 300, 200);
  host.pump_for(300);
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(std::pair(width, height), std::pair(800, 600));
  gtk_window_resize(window, 1200, 800);
  host.pump_for(300);
}

TEST(Window, RendersThePageFromTheCatalogue) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const std::string served = *host.manifest().catalogue->read("/index.html");
  const auto page = host.eval(R"(
    const answer = await fetch('/index.html');
    return { href: location.href, text: await answer.text(), type: answer.headers.get('content-type'),
             policy: answer.headers.get('content-security-policy'),
             scriptPolicy: (await fetch('/manifest.json')).headers.get('content-security-policy') };)");
  EXPECT_EQ(page["href"], "quillmoor://app/");
  EXPECT_EQ(page["text"], served);
  EXPECT_EQ(page["type"], "text/html");
  EXPECT_EQ(page["policy"], host.manifest().catalogue->policy_for("/index.html"));
  EXPECT_TRUE(page["scriptPolicy"].is_null());
  // The page's own script ran and drew something into its root.
  EXPECT_TRUE(host.pump_until([&] {
    return host.eval("const r = document.getElementById('root'); return !!r && r.childElementCount > 0;") ==
           true;
  }));
  host.pump_for(500);
  const std::filesystem::path out = std::filesystem::path(QM_E2E_OUTPUT_DIR);
  std::filesystem::create_directories(out);
  EXPECT_TRUE(host.snapshot((out / "main-window.png").string()));
}

// The view paints without GL, so this process needs no EGL display and GDK no GLX: Mesa's would
// map its driver and LLVM for good. The web process still gets the environment it was started with.
TEST(Window, HostProcessLoadsNoGlDriver) {
  ASSERT_EQ(std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES"), nullptr) << "the test needs the variable unset";
  ASSERT_EQ(std::getenv("GDK_GL"), nullptr) << "the test needs the variable unset";
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  EXPECT_TRUE(host.pump_until([&] {
    return host.eval("const r = document.getElementById('root'); return !!r && r.childElementCount > 0;") ==
           true;
  }));
  EXPECT_EQ(std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES"), nullptr);
  EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> drivers;
  for (std::string line; std::getline(maps, line);) {
    // EGL vendor libraries (libEGL_mesa, libEGL_nvidia) and DRI/Gallium drivers; the dispatch
    // library libEGL.so itself is linked in and harmless.
    if (line.find("libEGL_") != std::string::npos || line.find("_dri.so") != std::string::npos ||
        line.find("libgallium") != std::string::npos || line.find("libLLVM") != std::string::npos)
      drivers.push_back(line.substr(line.find('/') == std::string::npos ? 0 : line.find('/')));
  }
  EXPECT_TRUE(drivers.empty()) << drivers.front();
}

TEST(Window, PolicyBlocksInlineScriptWithoutHashAndEval) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/index.html"));
  const auto result = host.eval(R"(
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true;';
    document.head.appendChild(s);
    let evalResult = 'ran';
    try { window.eval('1 + 1'); } catch (e) { evalResult = e.name; }
    await new Promise((r) => setTimeout(r, 100));
    return { inlineRan: window.__inlineRan === true, evalResult, violations };)");
  EXPECT_EQ(result["inlineRan"], false) << result.dump();
  EXPECT_EQ(result["evalResult"], "EvalError") << result.dump();
  EXPECT_NE(result["violations"].dump().find("script-src"), std::string::npos) << result.dump();
}

TEST(Window, DeepLinksSurviveAReload) {
  Host& host = shared_host();
  // The calendar's address carries both of its parameters, so the calendar leaves it as it is.
  for (const std::string path : {"/notes/abc", "/calendar?date=2026-02-14&view=week"}) {
    ASSERT_TRUE(host.load("quillmoor://app" + path)) << path;
    EXPECT_EQ(host.eval("return location.pathname + location.search;"), path);
    host.eval("window.__beforeReload = true; return null;");
    webkit_web_view_reload(host.main().view());
    host.pump_for(100);
    ASSERT_TRUE(host.wait_ready()) << path;
    EXPECT_EQ(host.eval("return [location.pathname + location.search, window.__beforeReload === undefined];"),
              nlohmann::json::array({path, true}));
    EXPECT_TRUE(host.pump_until([&] {
      return host.eval("const r = document.getElementById('root'); return !!r && r.childElementCount > 0;") ==
             true;
    })) << path;
  }
}

TEST(Window, NeverNavigatesAwayFromItsOrigin) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/today"));
  for (const std::string target : {"https://example.com/", "file:///etc/passwd", "quillmoor://other/x"}) {
    host.eval("location.href = '" + target + "'; return null;");
    host.pump_for(400);
    EXPECT_EQ(host.eval("return location.href;"), "quillmoor://app/today") << target;
  }
  // Loading another origin from the host side is refused too, and leaves the page in place.
  webkit_web_view_load_uri(host.main().view(), "https://example.com/");
  host.pump_for(400);
  EXPECT_STREQ(webkit_web_view_get_uri(host.main().view()), "quillmoor://app/today");
  // Pages that carry the page's own origin but are not the application never stay in the window.
  const std::vector<std::string> leaving{
      "location.href = 'about:blank';",
      "document.head.insertAdjacentHTML('beforeend', '<meta http-equiv=\"refresh\" "
      "content=\"0;url=about:blank\">');",
      "location.href = URL.createObjectURL(new Blob(['<p id=blob>blob page</p>'], {type: 'text/html'}));",
  };
  for (const std::string& script : leaving) {
    ASSERT_TRUE(host.load("quillmoor://app/today"));
    host.eval(script + " return null;");
    host.pump_for(400);
    ASSERT_TRUE(host.pump_until([&] {
      const char* uri = webkit_web_view_get_uri(host.main().view());
      return uri != nullptr && std::string(uri).starts_with("quillmoor://app/");
    })) << script;
    ASSERT_TRUE(host.wait_ready()) << script;
    EXPECT_EQ(host.eval("return [location.origin, document.getElementById('blob') === null];"),
              nlohmann::json::array({"quillmoor://app", true}))
        << script;
  }
}

}  // namespace
}  // namespace qm::e2e
