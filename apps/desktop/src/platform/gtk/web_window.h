// One native window holding one web view of the host's own origin.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/backend/platform.h"
#include "core/bridge/request_pieces.h"
#include "core/manifest/manifest.h"
#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {

/// Name of the isolated script world that alone reaches the host's message handler.
inline constexpr const char* kBridgeWorld = "quillmoor-bridge";
/// Name of that message handler.
inline constexpr const char* kBridgeHandler = "quillmoor";
/// How long the page may take to finish pending saves when the window is closed.
inline constexpr guint kBeforeCloseTimeoutMs = 3000;

/// A window and its view: bridge, start-up scripts, navigation and new-window policy, close hook.
class WebWindow {
 public:
  WebWindow(WebKitWebContext* context, const WindowConfig& config, const HostWiring& wiring,
            DesktopServices& services, std::function<void()> on_destroyed);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  [[nodiscard]] const std::string& label() const { return label_; }
  [[nodiscard]] const WindowConfig& config() const { return config_; }
  [[nodiscard]] GtkWindow* window() const { return window_; }
  [[nodiscard]] WebKitWebView* view() const { return view_; }
  [[nodiscard]] bool open() const { return window_ != nullptr; }

  /// What the user's close does: give the page up to 3 s to finish its saves, then destroy.
  void request_close();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static void on_before_close_done(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_before_close_timeout(gpointer self);

  void install_scripts(WebKitUserContentManager* manager, const HostWiring& wiring);
  void hand_to_system(const char* uri);
  void finish_close();

  std::string label_;
  WindowConfig config_;
  const HostWiring& wiring_;
  DesktopServices& services_;
  std::function<void()> on_destroyed_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<GCancellable> cancellable_;
  GtkWindow* window_ = nullptr;             // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;           // owned by window_
  RequestPieces pieces_{kMaxRequestBytes};  ///< long requests of the page shown now, coming in
  bool closing_ = false;
  guint close_timeout_ = 0;
};

}  // namespace qm::gtk
