// The web view's right-click menu, trimmed to what an application's text fields and links offer.
#pragma once

#include <webkit2/webkit2.h>

namespace qm::gtk {

/// Whether the menu keeps an item of this stock action: editing (cut, copy, paste, delete, select
/// all), emoji and Unicode input, spelling suggestions and copying a link's address. A browser's
/// own items (back, forward, stop, reload, new windows, downloads, the inspector) go.
[[nodiscard]] bool keeps_context_menu_action(WebKitContextMenuAction action);

/// Trims every context menu of `view` to the kept items; a menu left with none is not shown.
void trim_context_menus(WebKitWebView* view);

}  // namespace qm::gtk
