#include "platform/gtk/gtk_platform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/origin.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/web_context.h"
#include "platform/gtk/window_state.h"

namespace qm::gtk {
namespace {

GList* icon_list(const AppManifest& manifest) {
  GList* icons = nullptr;
  for (const auto& icon : manifest.icons) {
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) continue;
    const bool ok = gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (pixbuf != nullptr) icons = g_list_append(icons, g_object_ref(pixbuf));
  }
  return icons;
}

GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::Error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

struct DialogDone {
  std::function<void(bool)> done;
};

// A page callback on its way to the UI thread, where the window is looked up again.
struct PageCallback {
  const GtkPlatform* platform;
  std::string window;
  std::string script;
};

gboolean run_callback_script(gpointer data) {
  auto* call = static_cast<PageCallback*>(data);
  WebWindow* window = call->platform->window(call->window);
  const char* uri = window ? webkit_web_view_get_uri(window->view()) : nullptr;
  // Only our own page holds the callbacks; nothing goes to a page of another origin.
  if (uri != nullptr && is_app_origin(uri)) {
    webkit_web_view_evaluate_javascript(window->view(), call->script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkPlatform::~GtkPlatform() { windows_.clear(); }

CommandResult GtkPlatform::open_with_system_handler(std::string_view uri) {
  const std::string address(uri);
  GError* error = nullptr;
  GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
  const gboolean ok =
      g_app_info_launch_default_for_uri(address.c_str(), G_APP_LAUNCH_CONTEXT(launch), &error);
  g_object_unref(launch);
  if (!ok) {
    GErrorPtr owned(error);
    return CommandResult::error(owned ? owned->message : "cannot open " + address);
  }
  return CommandResult::ok();
}

void GtkPlatform::show_message_dialog(MessageDialog dialog, std::function<void(bool accepted)> done) {
  GtkWidget* box = gtk_message_dialog_new(
      main_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(dialog.kind), GTK_BUTTONS_NONE, "%s", dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), dialog.title.c_str());
  if (dialog.buttons == DialogButtons::YesNo) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), dialog.no_label.c_str(), GTK_RESPONSE_NO,
                           dialog.yes_label.c_str(), GTK_RESPONSE_YES, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(box), dialog.ok_label.c_str(), GTK_RESPONSE_OK);
  }
  auto* state = new DialogDone{std::move(done)};
  // Answered once, then destroyed; closing the box counts as No.
  g_signal_connect_data(
      box, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* s = static_cast<DialogDone*>(data);
        auto done_fn = std::move(s->done);
        s->done = nullptr;
        gtk_widget_destroy(GTK_WIDGET(d));
        if (done_fn) done_fn(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
      }),
      state, +[](gpointer data, GClosure*) { delete static_cast<DialogDone*>(data); }, GConnectFlags{});
  gtk_widget_show_all(box);
}

GtkWindow* GtkPlatform::main_window() const {
  WebWindow* main = window("main");
  return main ? main->window() : nullptr;
}

void GtkPlatform::show_file_dialog(FileDialog dialog, FileDialogDone done) {
  show_file_chooser(main_window(), std::move(dialog), std::move(done));
}

std::vector<std::string> GtkPlatform::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& w : windows_) {
    if (w->open()) labels.push_back(w->label());
  }
  return labels;
}

std::optional<WindowInfo> GtkPlatform::window_info(std::string_view label) const {
  WebWindow* w = window(label);
  if (w == nullptr) return std::nullopt;
  return read_window_info(w->window(), w->config());
}

std::vector<MonitorInfo> GtkPlatform::monitors() const { return read_monitors(); }

std::optional<MonitorInfo> GtkPlatform::primary_monitor() const { return read_primary_monitor(); }

std::optional<PixelPoint> GtkPlatform::cursor_position() const { return read_cursor_position(); }

bool GtkPlatform::toggle_maximize(std::string_view label) {
  WebWindow* w = window(label);
  if (w == nullptr) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window()));
  const bool maximized = gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (maximized) {
    gtk_window_unmaximize(w->window());
  } else {
    gtk_window_maximize(w->window());
  }
  return true;
}

void GtkPlatform::run_page_callback(std::string_view window, std::uint64_t id,
                                    const nlohmann::json& payload) {
  const std::string script = "window.__QUILLMOOR__ && window.__QUILLMOOR__.runCallback(" +
                             std::to_string(id) + ", " +
                             payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_callback_script,
                             new PageCallback{this, std::string(window), script},
                             [](gpointer d) { delete static_cast<PageCallback*>(d); });
}

std::optional<std::string> GtkPlatform::open(const HostWiring& wiring) {
  const AppManifest& manifest = *wiring.manifest;
  g_set_prgname(manifest.identifier.c_str());
  g_set_application_name(manifest.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display (is DISPLAY set?)");
  context_ = make_web_context(manifest);
  if (!context_) return std::string("cannot create the web context");

  GList* icons = icon_list(manifest);
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);

  for (const auto& config : manifest.windows) {
    windows_.push_back(std::make_unique<WebWindow>(context_.get(), config, wiring, *this,
                                                   [this] { on_window_destroyed(); }));
  }
  if (windows_.empty()) return std::string("the manifest names no window");
  return std::nullopt;
}

std::optional<std::string> GtkPlatform::run(const HostWiring& wiring) {
  if (auto error = open(wiring)) return error;
  if (!has_open_windows()) return std::nullopt;
  loop_running_ = true;
  gtk_main();
  loop_running_ = false;
  return std::nullopt;
}

WebWindow* GtkPlatform::window(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label() == label && w->open()) return w.get();
  }
  return nullptr;
}

bool GtkPlatform::has_open_windows() const {
  for (const auto& w : windows_) {
    if (w->open()) return true;
  }
  return false;
}

void GtkPlatform::on_window_destroyed() {
  if (loop_running_ && !has_open_windows()) gtk_main_quit();
}

}  // namespace qm::gtk
