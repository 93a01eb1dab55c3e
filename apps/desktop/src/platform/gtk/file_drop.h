// Files dropped onto the window from outside, handed to the page's own drop handling.
#pragma once

#include <webkit2/webkit2.h>

namespace qm::gtk {

/// WebKitGTK gives a page no files from a drop: `dataTransfer.files` stays empty since its fix for
/// CVE-2025-13947, and only the files' addresses arrive as text. So the view's drops that carry
/// local files are taken here: the files are read and the page receives a drop event at the same
/// point carrying them, as a browser would deliver it. Other drops (text, links, drags inside the
/// page) are left to WebKit. Can go once WebKitGTK delivers trusted file drops to pages again.
void forward_file_drops(WebKitWebView* view);

}  // namespace qm::gtk
