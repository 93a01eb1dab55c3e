// The page's own fonts in the real window: the window's content policy admits
// them, so the three families are drawn from the compiled-in files.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qm::e2e
