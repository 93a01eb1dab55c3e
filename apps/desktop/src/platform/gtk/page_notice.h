// Lines the host tells the user on the page: a data folder that could not be moved, a dropped file
// that was refused. The page shows each once; one told before the page listens waits in a queue.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace qm::gtk {

/// The page script that queues `message` for the page and tells it to look.
[[nodiscard]] std::string page_notice_script(std::string_view message);

/// Shows `message` on the page the view holds now.
void show_page_notice(WebKitWebView* view, std::string_view message);

/// Runs `script` in the view's page and then `then` on the UI thread, whether the script ran or
/// failed; chaining on this keeps one script at a time in flight.
void run_page_script(WebKitWebView* view, const std::string& script, std::function<void()> then);

/// Keeps `message` on the context for every page its views load (set before the views exist).
void set_start_notice(WebKitWebContext* context, std::string message);
/// The message kept by `set_start_notice`, or empty.
[[nodiscard]] std::string start_notice(WebKitWebContext* context);

}  // namespace qm::gtk
