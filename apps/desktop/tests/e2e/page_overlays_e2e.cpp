// The page's full-window overlays in the real window: the first-run welcome on a profile that has
// not seen it, and the command palette on Ctrl+K.
#include <gtest/gtest.h>

#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::wait_for;

constexpr const char* kWelcomeShown = "document.querySelector('[data-testid=onboarding]') !== null";
constexpr const char* kPaletteShown = "document.querySelector('[data-testid=command-palette]') !== null";
// With nothing focused, "?." yields undefined, so the comparison is false instead of throwing.
constexpr const char* kSearchFocused =
    "document.activeElement?.placeholder === 'Type a command or search notes...'";

TEST(PageOverlays, AFreshProfileIsWelcomedAndSkippingKeepsTheWelcomeAway) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // Storage belongs to the page's origin, so the page has to be loaded before it can be emptied;
  // the reload then starts without the onboarded flag.
  host.eval("localStorage.clear(); return null;");
  webkit_web_view_reload(host.main().view());
  // A reload only begins here; turning the loop first keeps the old document from being taken for
  // the ready one.
  host.pump_for(100);
  ASSERT_TRUE(host.wait_ready());
  ASSERT_TRUE(wait_for(host, kWelcomeShown));
  // Typed keys go to whatever has the focus, so the name field must hold it first.
  ASSERT_TRUE(wait_for(host, "document.activeElement?.placeholder === 'Your name (optional)'"));
  // The outer spaces test trimming: "  Ada  " is stored as "Ada", even though the welcome is
  // skipped.
  page::type_text(host, "  Ada  ");
  ASSERT_TRUE(page::click_text(host, "[data-testid=onboarding] button", "Skip"));
  EXPECT_TRUE(wait_for(host, "document.querySelector('[data-testid=onboarding]') === null"));
  EXPECT_EQ(
      host.eval("return [localStorage.getItem('qm_user_name'), localStorage.getItem('qm_has_onboarded')];"),
      nlohmann::json::array({"Ada", "true"}));

  // This time storage is kept, so the stored flag alone must hold the welcome back.
  webkit_web_view_reload(host.main().view());
  host.pump_for(100);
  ASSERT_TRUE(host.wait_ready());
  // Absence proves nothing on a page still being drawn, so the greeting is awaited first.
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=greeting]') !== null"));
  EXPECT_EQ(host.eval("return document.querySelector('[data-testid=onboarding]') === null;"), true);
}

TEST(PageOverlays, CtrlKOpensAndClosesThePalette) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/tasks"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('main h1')?.textContent === 'Tasks'"));
  // The first Ctrl+K is pressed with no field focused, the second from inside the search box.
  host.eval("document.activeElement?.blur(); return null;");
  page::press_key(host, GDK_KEY_k, GDK_CONTROL_MASK);
  ASSERT_TRUE(wait_for(host, kPaletteShown));
  ASSERT_TRUE(wait_for(host, kSearchFocused));
  EXPECT_EQ(host.eval("return document.querySelectorAll('[data-testid=palette-label]')[0]?.textContent;"),
            "New Note");
  // Now in its search box: the same keys close it.
  page::press_key(host, GDK_KEY_k, GDK_CONTROL_MASK);
  EXPECT_TRUE(wait_for(host, "document.querySelector('[data-testid=command-palette]') === null"));
}

}  // namespace
}  // namespace qm::e2e
