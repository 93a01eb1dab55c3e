/*
 * Turns a host message into a script that appends it to a page-side array and fires an event. The
 * script runs at once in the current page, or the text waits on the web context until a new window
 * reads it and injects the script at each load.
 */
#include "platform/gtk/page_notice.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {
namespace {

constexpr const char* kStartNoticeKey = "qm-start-notice";

void on_script_done(GObject* view, GAsyncResult* result, gpointer then_ptr) {
  // Takes back the callback given away in run_page_script, so it is freed after its one call; it
  // must not be empty.
  const std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(then_ptr));
  GErrorPtr error;
  const auto value = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, GErrorOut(error)));
  (*then)();
}

}  // namespace

void run_page_script(WebKitWebView* view, const std::string& script, std::function<void()> then) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, on_script_done,
                                      give_to_glib(std::make_unique<std::function<void()>>(std::move(then))));
}

std::string page_notice_script(std::string_view message) {
  // JSON quoting keeps quotes and newlines inside the literal: say "hi" becomes "say \"hi\"".
  // Invalid UTF-8 is replaced instead of throwing.
  const std::string text =
      nlohmann::json(std::string(message)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "(globalThis.__quillmoorNotices ||= []).push(" + text +
         "); document.dispatchEvent(new Event('quillmoor:host-notice'));";
}

void show_page_notice(WebKitWebView* view, std::string_view message) {
  const std::string script = page_notice_script(message);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void set_start_notice(WebKitWebContext* context, std::string message) {
  // The context owns this copy; setting another notice frees it.
  g_object_set_data_full(G_OBJECT(context), kStartNoticeKey, g_strdup(message.c_str()), g_free);
}

std::string start_notice(WebKitWebContext* context) {
  const auto* message = static_cast<const char*>(g_object_get_data(G_OBJECT(context), kStartNoticeKey));
  return message != nullptr ? message : "";
}

}  // namespace qm::gtk
