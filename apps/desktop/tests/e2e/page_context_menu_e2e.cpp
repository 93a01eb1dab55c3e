// The web view's right-click menu in the real window offers what an application's fields and links
// do, and none of a browser's own items.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"
#include "platform/gtk/context_menu.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::wait_for;

// What the last right-click gave: whether the view was asked for a menu, and the stock actions of the
// menu it was then let show (none when the host showed none).
struct LastMenu {
  int asked = 0;
  bool reached = false;
  std::set<WebKitContextMenuAction> actions;
} g_last;

gboolean count_menu(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  ++g_last.asked;
  return TRUE;
}

// Connected after the host's own handler: it sees the menu as the host left it, if the host let it be shown.
gboolean read_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  g_last.reached = true;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (!webkit_context_menu_item_is_separator(item))
      g_last.actions.insert(webkit_context_menu_item_get_stock_action(item));
  }
  return FALSE;
}

// Closes a menu the view popped up, as Escape would.
void close_popup_menus() {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data));
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      gtk_menu_popdown(GTK_MENU(child));
  }
  g_list_free(toplevels);
}

bool menu_shown() {
  bool shown = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data));
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(it->data))) shown = true;
  }
  g_list_free(toplevels);
  return shown;
}

// Right-clicks the centre of the first element matching `selector`, as the mouse does; the stock
// actions of the menu the host let the view show, once it was built.
std::optional<std::set<WebKitContextMenuAction>> right_click(const Host& host, const std::string& selector) {
  const auto box = host.eval("const el = document.querySelector(" + js_string(selector) +
                             "); if (!el) return null; el.scrollIntoView({ block: 'center' });"
                             "const r = el.getBoundingClientRect(); return [r.left + Math.min(r.width / 2, "
                             "40), r.top + r.height / 2];");
  if (!box.is_array()) return std::nullopt;
  g_last = {};
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(host.main().view()));
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = box[0].get<double>();
    event->button.y = box[1].get<double>();
    event->button.x_root = origin_x + event->button.x;
    event->button.y_root = origin_y + event->button.y;
    event->button.button = 3;
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON3_MASK;
    gdk_event_set_device(event,
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  if (!host.pump_until([] { return g_last.asked > 0; })) return std::nullopt;
  return g_last.actions;
}

TEST(PageContextMenu, OffersEditingAndLinkItemsAndNoBrowserOnes) {
  Host& host = shared_host();
  const gulong hook = g_signal_add_emission_hook(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW), 0,
                                                 count_menu, nullptr, nullptr);
  const gulong reader = g_signal_connect(host.main().view(), "context-menu", G_CALLBACK(read_menu), nullptr);
  ASSERT_TRUE(host.load("quillmoor://app/"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('.cm-editor .cm-content') !== null"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=sidebar] a[href=\"/notes\"]') !== null"));

  const std::set<WebKitContextMenuAction> browser = {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
                                                     WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                                                     WEBKIT_CONTEXT_MENU_ACTION_STOP,
                                                     WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                                                     WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
                                                     WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
                                                     WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                                                     WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                                                     WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
  struct Case {
    const char* name;
    std::string selector;
    std::set<WebKitContextMenuAction> must;  // offered
    bool shown;
  };
  const Case cases[] = {
      // Where a browser offers Back, Forward and Reload alone, nothing is shown.
      {"the page's background", "[data-testid=sidebar] h1, [data-testid=sidebar] nav", {}, false},
      {"a link",
       "[data-testid=sidebar] a[href=\"/notes\"]",
       {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
       true},
      {"the journal's text",
       ".cm-editor .cm-content",
       {WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
       true},
  };
  for (const auto& c : cases) {
    const auto actions = right_click(host, c.selector);
    ASSERT_TRUE(actions) << c.name;
    for (const auto action : *actions) {
      EXPECT_EQ(browser.count(action), 0U) << c.name << ": browser item " << action;
      EXPECT_TRUE(gtk::keeps_context_menu_action(action)) << c.name << ": " << action;
    }
    for (const auto action : c.must)
      EXPECT_EQ(actions->count(action), 1U) << c.name << ": missing " << action;
    EXPECT_EQ(actions->empty(), !c.shown) << c.name;
    EXPECT_EQ(g_last.reached, c.shown) << c.name;
    EXPECT_EQ(host.pump_until(menu_shown, c.shown ? kDefaultWaitMs : 300), c.shown) << c.name;
    close_popup_menus();
    ASSERT_TRUE(host.pump_until([] { return !menu_shown(); })) << c.name;
  }
  g_signal_remove_emission_hook(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW), hook);
  g_signal_handler_disconnect(host.main().view(), reader);
  // The page is still the one it was: no item reloaded or left it.
  EXPECT_EQ(host.eval("return location.pathname;"), "/");
}

}  // namespace
}  // namespace qm::e2e
