/*
 * Attaches a handler to a web view that cuts its right-click menu down to an allowlist of stock
 * actions. Each time WebKit is about to show a menu, the handler edits that menu in place, then
 * decides from what remains whether it appears. No state is kept between menus.
 */
#include "platform/gtk/context_menu.h"

#include <vector>

namespace qm::gtk {
namespace {

// Removes the items that are not kept, then the separators left at the ends or side by side.
void trim(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> drop;
  // Set once by the first kept item and not reset, so separators ahead of it are dropped.
  bool after_kept = false;
  WebKitContextMenuItem* pending_separator = nullptr;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (webkit_context_menu_item_is_separator(item)) {
      // A separator stays only between two kept items.
      if (!after_kept || pending_separator != nullptr) {
        drop.push_back(item);
      } else {
        pending_separator = item;
      }
      continue;
    }
    if (!keeps_context_menu_action(webkit_context_menu_item_get_stock_action(item))) {
      drop.push_back(item);
      continue;
    }
    after_kept = true;
    pending_separator = nullptr;
  }
  // Still pending means no kept item followed. Example: Back, sep, Copy, sep, sep, Paste, sep,
  // Reload ends as Copy, sep, Paste.
  if (pending_separator != nullptr) drop.push_back(pending_separator);
  // Removal waits until the walk is over, because it changes the list the loop steps through.
  for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  trim(menu);
  // Nothing left to offer (a right-click on the page's background): no empty menu.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace

bool keeps_context_menu_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return true;
    // Items without a stock action, reported as custom, end here too and are removed.
    default:
      return false;
  }
}

void trim_context_menus(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace qm::gtk
