#include "platform/gtk/web_window.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/bridge/origin.h"
#include "core/page/openable_address.h"
#include "platform/gtk/context_menu.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/folder_pick.h"
#include "platform/gtk/page_notice.h"

namespace qm::gtk {
namespace {

// A bridge request waiting for its answer, which may come from any thread.
struct PendingReply {
  PendingReply(JSCContext* js, WebKitScriptMessageReply* message_reply)
      : context(GObjectPtr<JSCContext>::retain(js)), reply(webkit_script_message_reply_ref(message_reply)) {}
  GObjectPtr<JSCContext> context;
  GOwned<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply;
};

void deliver_reply(const PendingReply& pending, const std::string& text) {
  const auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(pending.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

// Scripts are injected only into pages of our own origin, whatever the view shows.
const gchar* const kOwnPages[] = {"quillmoor://app/*", nullptr};

bool is_blank_frame(const std::string& uri) { return uri == "about:blank" || uri == "about:srcdoc"; }

}  // namespace

WebWindow::WebWindow(WebKitWebContext* context, const WindowConfig& config, const HostWiring& wiring,
                     DesktopServices& services, std::function<void()> on_destroyed)
    : label_(config.label),
      config_(config),
      wiring_(wiring),
      services_(services),
      on_destroyed_(std::move(on_destroyed)),
      content_(GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new())),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  install_scripts(content_.get(), wiring);
  // Told on every page load: the user may reload before reading it.
  if (const std::string notice = start_notice(context); !notice.empty()) {
    const std::string script = page_notice_script(notice);
    const GOwned<WebKitUserScript, webkit_user_script_unref> user_script(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnPages, nullptr));
    webkit_user_content_manager_add_script(content_.get(), user_script.get());
  }

  const auto settings_owner = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  WebKitSettings* settings = settings_owner.get();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // A page left behind stays gone: kept in the back-forward cache it would hold its database
  // connection open, and the next page's store would wait on it.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // Software compositing starts faster and uses far less memory than GL compositing through a
  // software renderer; the page is a document-like UI that does not need GPU layers.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_.get(), "settings", settings, nullptr));
  if (config.file_drop) forward_file_drops(view_);
  trim_context_menus(view_);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorations);
  gtk_window_set_deletable(window_, config.closable);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  enable_folder_picks(content_.get(), view_);

  const std::string page = entry_address(config.url);
  webkit_web_view_load_uri(view_, page.c_str());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  if (config.visible) gtk_widget_show_all(GTK_WIDGET(window_));
}

WebWindow::~WebWindow() {
  g_cancellable_cancel(cancellable_.get());
  if (close_timeout_ != 0) g_source_remove(close_timeout_);
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  g_signal_handlers_disconnect_by_data(content_.get(), this);
}

void WebWindow::install_scripts(WebKitUserContentManager* manager, const HostWiring& wiring) {
  auto add = [manager](std::string_view source, const char* world) {
    const std::string text(source);
    const GOwned<WebKitUserScript, webkit_user_script_unref> script(
        world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                 kOwnPages, nullptr)
              : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnPages, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
  };
  add(wiring.manifest->host_script("bridge_world"), kBridgeWorld);
  add(wiring.manifest->host_script("bridge"), nullptr);
  for (const auto& script : wiring.startup_scripts) add(script, nullptr);

  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler,
                                                                         kBridgeWorld);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), this);
}

gboolean WebWindow::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                      WebKitScriptMessageReply* reply, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  auto pending = std::make_shared<PendingReply>(jsc_value_get_context(message), reply);
  Reply answer = [pending](const CommandResult& result) {
    // Runs at once on the UI thread, or is queued there from a worker.
    invoke_on_main_thread([pending, text = encode_reply(result)] { deliver_reply(*pending, text); });
  };
  if (!jsc_value_is_string(message) || self->view_ == nullptr) {
    answer(fail("invalid bridge request"));
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(message));
  // The sender is what the view shows, never what the page claims. The handler lives in the bridge
  // world, which is injected into the top frame only, so every message comes from the top frame.
  const char* uri = webkit_web_view_get_uri(self->view_);
  const RequestSender sender{self->label_, origin_of(uri ? uri : ""), SenderFrame::Top};
  const std::string_view received = text ? text.get() : "";
  if (!is_request_piece(received)) {
    self->wiring_.on_bridge_request(sender, received, std::move(answer));
    return TRUE;
  }
  auto whole = self->pieces_.add(received);
  if (!whole.is_ok()) {
    answer(fail(whole.error_message()));
  } else if (!whole.value()) {
    answer(CommandResult::ok());  // more to come
  } else {
    self->wiring_.on_bridge_request(sender, *whole.value(), std::move(answer));
  }
  return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A committed load is a new document: whatever the old one registered with the host is gone.
  self->pieces_.clear();
  if (self->wiring_.on_page_load) self->wiring_.on_page_load(self->label_);
  // The navigation policy cannot tell the top frame from a child, so about:blank and blob: pass it;
  // in the top frame they would leave the application. Back to the application's own page.
  const char* uri = webkit_web_view_get_uri(self->view_);
  if (uri == nullptr || !is_app_document(uri)) {
    // The start of the address is enough to tell what the page tried.
    std::cerr << "quillmoor: the window left the application for "
              << (uri ? std::string(uri).substr(0, 200) : "(nothing)") << "; back to its start page\n";
    const std::string page = entry_address(self->config_.url);
    webkit_web_view_load_uri(self->view_, page.c_str());
  }
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    self->hand_to_system(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The window never leaves our origin: no remote page, no dropped file:// document.
    if (!is_app_origin(uri) && !is_blank_frame(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self_ptr) {
  // window.open(): remote content never shows inside the application.
  static_cast<WebWindow*>(self_ptr)->hand_to_system(
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

void WebWindow::hand_to_system(const char* uri) {
  if (uri == nullptr) return;
  const std::optional<std::string> openable = openable_address(uri);
  if (openable) (void)services_.open_with_system_handler(*openable);
}

gboolean WebWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && uri != nullptr && is_app_origin(uri)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  static_cast<WebWindow*>(self_ptr)->request_close();
  return TRUE;  // we destroy the window ourselves once the page is done
}

void WebWindow::request_close() {
  if (closing_ || view_ == nullptr) return;
  closing_ = true;
  close_timeout_ = g_timeout_add(kBeforeCloseTimeoutMs, on_before_close_timeout, this);
  webkit_web_view_call_async_javascript_function(
      view_, "return globalThis.__qmBeforeClose ? await globalThis.__qmBeforeClose() : null;", -1, nullptr,
      nullptr, nullptr, cancellable_.get(), on_before_close_done, this);
}

void WebWindow::on_before_close_done(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  GErrorPtr error;
  const auto value = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, GErrorOut(error)));
  const bool cancelled = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (!cancelled) static_cast<WebWindow*>(self_ptr)->finish_close();
}

gboolean WebWindow::on_before_close_timeout(gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  self->close_timeout_ = 0;
  self->finish_close();
  return G_SOURCE_REMOVE;
}

void WebWindow::finish_close() {
  if (window_ == nullptr) return;
  if (close_timeout_ != 0) {
    g_source_remove(close_timeout_);
    close_timeout_ = 0;
  }
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void WebWindow::on_destroy(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  g_cancellable_cancel(self->cancellable_.get());
  self->window_ = nullptr;
  self->view_ = nullptr;
  if (self->on_destroyed_) self->on_destroyed_();
}

}  // namespace qm::gtk
