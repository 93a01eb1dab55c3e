// The page's shell in the real window: the desktop start-up path, in-page navigation on the custom
// scheme, reloads of deep links, and the light and dark themes as they are drawn.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::click;
using page::js_string;
using page::wait_for;

// Today has drawn its journal: the store is ready and the day's note is in the editor.
constexpr const char* kTodayShown =
    "!!document.querySelector('[data-testid=today] .cm-content .cm-line') && "
    "document.querySelector('[data-testid=today-date]') !== null";

constexpr const char* kJournalInThemeColour = R"((() => {
  const hex = getComputedStyle(document.documentElement).getPropertyValue('--qm-fg-primary').trim();
  const n = parseInt(hex.slice(1), 16);
  const want = `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
  const lines = [...document.querySelectorAll('[data-testid=today] .cm-line')];
  return lines.length > 0 && lines.every((line) => getComputedStyle(line).color === want);
})())";

std::string heading_is(const std::string& text) {
  return "document.querySelector('main h1')?.textContent === " + js_string(text);
}

// How many notes the page's database holds, as an awaited expression.
constexpr const char* kNoteCount = R"(await new Promise((resolve) => {
        const open = indexedDB.open('quillmoor');
        open.onsuccess = () => {
          const count = open.result.transaction('notes').objectStore('notes').count();
          count.onsuccess = () => { resolve(count.result); open.result.close(); };
        };
      }))";

TEST(PageShell, TakesTheDesktopPathWithoutAServiceWorker) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  ASSERT_TRUE(wait_for(host, kTodayShown));
  // Once the journal note is stored, a browser page would show the backup reminder after a reload.
  // Today stores it after drawing, later still on a busy machine.
  ASSERT_TRUE(host.pump_until([&] {
    // The database may not be open yet on a busy machine: that answer is no count.
    const auto count = host.eval(std::string("return ") + kNoteCount + ";");
    return count.is_number() && count.get<int>() >= 1;
  }));
  webkit_web_view_reload(host.main().view());
  host.pump_for(100);
  ASSERT_TRUE(host.wait_ready());
  ASSERT_TRUE(wait_for(host, kTodayShown));
  host.pump_for(500);  // the reminder check runs once the store is ready
  const auto facts = host.eval(R"(
    return {
      bridge: typeof window.__QUILLMOOR__?.invoke,
      workers: 'serviceWorker' in navigator ? (await navigator.serviceWorker.getRegistrations()).length : 0,
      workerFetched: performance.getEntriesByType('resource').some((entry) => entry.name.endsWith('/sw.js')),
      reminder: document.querySelector('[data-testid=backup-nudge]') !== null,
      notes: )" + std::string(kNoteCount) +
                               R"(,
    };)");
  EXPECT_EQ(facts["bridge"], "function") << facts.dump();
  EXPECT_EQ(facts["workers"], 0) << facts.dump();
  EXPECT_EQ(facts["workerFetched"], false) << facts.dump();
  ASSERT_GE(facts["notes"].get<int>(), 1) << facts.dump();
  EXPECT_EQ(facts["reminder"], false) << facts.dump();
}

TEST(PageShell, SidebarLinksNavigateWithoutReloading) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  ASSERT_TRUE(wait_for(host, kTodayShown));
  host.eval("window.__qmSameDocument = 'kept'; return null;");
  // The calendar adds the day and view it shows to its address.
  const std::string today = host.eval(
      "const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-"
      "${String(d.getDate()).padStart(2, '0')}`;");
  const std::tuple<std::string, std::string, std::string> stops[] = {
      {"/calendar", "document.querySelector('[data-testid=calendar]') !== null",
       "?date=" + today + "&view=month"},
      {"/notes", "document.querySelector('[data-testid=notes-view]') !== null", ""},
      {"/tasks", heading_is("Tasks"), ""},
      {"/settings", heading_is("Settings"), ""},
      {"/trash", heading_is("Trash"), ""},
      {"/today", kTodayShown, ""},
  };
  for (const auto& [path, shown, query] : stops) {
    const std::string link = "[data-testid=sidebar] a[href=" + js_string(path) + "]";
    ASSERT_TRUE(click(host, link)) << path;
    EXPECT_TRUE(wait_for(host, "location.pathname === " + js_string(path) + " && " + shown)) << path;
    EXPECT_EQ(
        host.eval("return [location.href, window.__qmSameDocument ?? 'reloaded', document.querySelector(" +
                  js_string(link) + ")?.dataset.active ?? null];"),
        nlohmann::json::array({"quillmoor://app" + path + query, "kept", "true"}))
        << path;
  }
  // Every step pushed a history entry: back returns to the previous view, still without a reload.
  host.eval("history.back(); return null;");
  EXPECT_TRUE(wait_for(host, "location.pathname === '/trash' && " + heading_is("Trash")));
  EXPECT_EQ(host.eval("return window.__qmSameDocument ?? 'reloaded';"), "kept");
}

TEST(PageShell, ReloadingADeepLinkShowsTheSameView) {
  Host& host = shared_host();
  const std::pair<std::string, std::string> links[] = {
      {"/notes", "document.querySelector('[data-testid=notes-view] [data-testid=folder-tree]') !== null"},
      {"/settings", heading_is("Settings")},
      {"/today?date=2024-02-29", std::string(kTodayShown) +
                                     " && [...document.querySelectorAll('[data-testid=today] "
                                     "button')].some((b) => b.textContent === 'Back "
                                     "to Today')"},
  };
  for (const auto& [path, shown] : links) {
    ASSERT_TRUE(host.load("quillmoor://app" + path)) << path;
    ASSERT_TRUE(wait_for(host, shown)) << path;
    host.eval("window.__qmSameDocument = 'kept'; return null;");
    webkit_web_view_reload(host.main().view());
    host.pump_for(100);
    ASSERT_TRUE(host.wait_ready()) << path;
    EXPECT_TRUE(wait_for(host, shown)) << path;
    EXPECT_EQ(
        host.eval("return [location.pathname + location.search, window.__qmSameDocument ?? 'reloaded'];"),
        nlohmann::json::array({path, "reloaded"}))
        << path;
  }
}

// Mean luminance (0 to 1) of a PNG's pixels.
double mean_luminance(const std::string& png) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return -1;
  }
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      sum += 0.2126 * ((pixel >> 16) & 0xff) + 0.7152 * ((pixel >> 8) & 0xff) + 0.0722 * (pixel & 0xff);
    }
  }
  cairo_surface_destroy(image);
  return width * height > 0 ? sum / (255.0 * width * height) : -1;
}

TEST(PageShell, ThemeButtonSwitchesBetweenLightAndDark) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  ASSERT_TRUE(wait_for(host, kTodayShown));
  const std::filesystem::path out(QM_E2E_OUTPUT_DIR);
  std::filesystem::create_directories(out);
  const auto stored_mode = [&] {
    return host.eval(
        "return JSON.parse(localStorage.getItem('quillmoor_theme_prefs') ?? '{}').mode ?? 'system';");
  };
  double luminance[2] = {};
  for (const bool dark : {false, true}) {
    const std::string mode = dark ? "dark" : "light";
    // The button cycles system, light, dark.
    for (int i = 0; i < 3 && stored_mode() != mode; ++i) {
      ASSERT_TRUE(click(host, "[data-testid=theme-button]"));
      host.pump_for(50);
    }
    ASSERT_EQ(stored_mode(), mode);
    const auto look = host.eval(R"(
      const button = document.querySelector('[data-testid=theme-button]');
      return { dark: document.documentElement.classList.contains('dark'), label: button.textContent,
               icon: button.querySelector('[data-icon]').dataset.icon };)");
    EXPECT_EQ(look,
              nlohmann::json(
                  {{"dark", dark}, {"label", dark ? "Charcoal" : "Paper"}, {"icon", dark ? "moon" : "sun"}}));
    // The journal's text takes the theme's text colour (a loaded machine may draw the fade late).
    EXPECT_TRUE(wait_for(host, kJournalInThemeColour)) << mode;
    host.pump_for(300);  // backgrounds and borders finish their fade before the picture
    const std::string shot = (out / ("page-" + mode + ".png")).string();
    ASSERT_TRUE(host.snapshot(shot)) << shot;
    luminance[dark ? 1 : 0] = mean_luminance(shot);
  }
  EXPECT_GT(luminance[0], 0.75) << "light page";
  EXPECT_LT(luminance[1], 0.3) << "dark page";
}

}  // namespace
}  // namespace qm::e2e
