// The page's own fonts in the real window: the window's content policy admits
// them, so the three families are drawn from the compiled-in files.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/page/compiled_data.h"
#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

TEST(PageFonts, LoadsInterSourceSerifAndJetBrainsMonoFromThePage) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  ASSERT_TRUE(page::wait_for(host, "!!document.querySelector('[data-testid=today] .cm-content .cm-line')"));
  const auto loaded = host.eval(R"(
    const faces = ['16px "Inter"', '600 16px "Inter"', '17px "Source Serif 4"', 'italic 17px "Source Serif 4"', '14px "JetBrains Mono"'];
    await Promise.all(faces.map((f) => document.fonts.load(f, 'Ab')));
    return faces.map((f) => document.fonts.check(f, 'Ab') && [...document.fonts].some((face) => face.status === 'loaded' && f.includes(face.family.replace(/"/g, ''))));
  )");
  EXPECT_EQ(loaded, nlohmann::json::array({true, true, true, true, true})) << loaded.dump();
  // Every face comes from a file of the page itself.
  const auto sources = host.eval(R"(
    return [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
      .filter((rule) => rule instanceof CSSFontFaceRule)
      .map((rule) => rule.style.getPropertyValue('src'))
      .filter((src) => !/^url\("?\/assets\/[^"]+\.woff2"?\) format\("woff2"\)$/.test(src));
  )");
  EXPECT_EQ(sources, nlohmann::json::array()) << sources.dump();
}

// The faces the first screen draws are asked for with the host page's answer, before its scripts
// and style, and each only once: the font rules take the preloaded answer instead of asking again.
TEST(PageFonts, FirstScreenFacesAreFetchedOnceBeforeTheScripts) {
  const auto& listed = generated::compiled_data().first_screen_fonts;
  const std::vector<std::string> faces(listed.begin(), listed.end());
  ASSERT_TRUE(
      std::any_of(faces.begin(), faces.end(), [](const auto& f) { return f.starts_with("/assets/inter-"); }));
  ASSERT_TRUE(std::any_of(faces.begin(), faces.end(),
                          [](const auto& f) { return f.starts_with("/assets/source-serif-4-"); }));

  Host& host = shared_host();
  std::vector<std::string> requested;
  const gulong handler = g_signal_connect(
      host.main().view(), "resource-load-started",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer paths) {
        const std::string uri = webkit_web_resource_get_uri(resource);
        const std::string origin = "quillmoor://app";
        static_cast<std::vector<std::string>*>(paths)->push_back(
            uri.starts_with(origin) ? uri.substr(origin.size()) : uri);
      }),
      &requested);
  // Files the window has held since an earlier load would be taken from memory unannounced.
  webkit_web_context_clear_cache(webkit_web_view_get_context(host.main().view()));
  const bool loaded =
      host.load("quillmoor://app/") &&
      page::wait_for(host, "!!document.querySelector('[data-testid=today] .cm-content .cm-line')") &&
      host.eval("await document.fonts.ready; return true;") == true;
  g_signal_handler_disconnect(host.main().view(), handler);
  ASSERT_TRUE(loaded);

  // The previous page's late loads may still be announced before the new page's own.
  const auto page = std::find(requested.begin(), requested.end(), "/");
  ASSERT_NE(page, requested.end());
  const auto first_code = std::find_if(page, requested.end(), [](const std::string& path) {
    return path.ends_with(".js") || path.ends_with(".css");
  });
  ASSERT_NE(first_code, requested.end());
  for (const auto& face : faces) {
    EXPECT_EQ(std::count(page, requested.end(), face), 1) << face;
    EXPECT_NE(std::find(page, first_code, face), first_code) << face << " asked for after " << *first_code;
  }
}

}  // namespace
}  // namespace qm::e2e
