#include "platform/gtk/gtk_platform.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/bridge/origin.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/web_context.h"
#include "platform/gtk/window_state.h"
#include "platform/posix/environment.h"

namespace qm::gtk {
namespace {

std::vector<GObjectPtr<GdkPixbuf>> load_icons(const AppManifest& manifest) {
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  for (const auto& icon : manifest.icons) {
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) continue;
    const bool ok = gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (pixbuf != nullptr) icons.push_back(GObjectPtr<GdkPixbuf>::retain(pixbuf));
  }
  return icons;
}

/// Makes the icons the default of every window; GTK keeps its own references.
void set_default_icons(const std::vector<GObjectPtr<GdkPixbuf>>& icons) {
  GList* list = nullptr;
  for (auto icon = icons.rbegin(); icon != icons.rend(); ++icon) list = g_list_prepend(list, icon->get());
  const GOwned<GList, g_list_free> borrowed(list);  // the list only borrows the icons
  gtk_window_set_default_icon_list(borrowed.get());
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

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<DialogDone*>(data);
  auto done = std::move(state->done);
  state->done = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (done) done(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
}

}  // namespace

GtkPlatform::~GtkPlatform() {
  windows_.clear();
  context_ = {};
  for (const std::string& temporary : {temporary_cache_, temporary_config_}) {
    std::error_code ignored;  // what cannot go stays in the temporary folder, private to this user
    if (!temporary.empty()) std::filesystem::remove_all(temporary, ignored);
  }
}

CommandResult GtkPlatform::open_with_system_handler(std::string_view uri) {
  const std::string address(uri);
  GErrorPtr error;
  const auto launch =
      GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(gdk_display_get_default()));
  const gboolean ok = g_app_info_launch_default_for_uri(address.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()),
                                                        GErrorOut(error));
  if (!ok) return fail(error ? error->message : "cannot open " + address);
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
    // Every question asked is one whose Yes destroys something: Enter must not be enough for it.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(box), dialog.ok_label.c_str(), GTK_RESPONSE_OK);
  }
  // Answered once, then destroyed; closing the box counts as No.
  connect_owned(box, "response", G_CALLBACK(on_message_response),
                std::make_unique<DialogDone>(DialogDone{std::move(done)}));
  gtk_widget_show_all(box);
}

GtkWindow* GtkPlatform::main_window() const {
  WebWindow* main = window(kMainWindow);
  return main ? main->window() : nullptr;
}

void GtkPlatform::show_file_dialog(FileDialog dialog, FileDialogDone done) {
  show_file_chooser(main_window(), dialog, std::move(done));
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

void GtkPlatform::run_on_request_thread(std::function<void()> task) {
  invoke_on_main_thread(std::move(task));
}

void GtkPlatform::run_page_callback(std::string_view window, std::uint64_t id,
                                    const nlohmann::json& payload) {
  const std::string script = "window.__QUILLMOOR__ && window.__QUILLMOOR__.runCallback(" +
                             std::to_string(id) + ", " +
                             payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  // Looked up again on the UI thread: the window may have closed or moved on meanwhile.
  invoke_on_main_thread([this, label = std::string(window), script] {
    WebWindow* target = this->window(label);
    const char* uri = target ? webkit_web_view_get_uri(target->view()) : nullptr;
    // Only our own page holds the callbacks; nothing goes to a page of another origin.
    if (uri != nullptr && is_app_origin(uri)) {
      webkit_web_view_evaluate_javascript(target->view(), script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    }
  });
}

Result<void> GtkPlatform::open(const HostWiring& wiring) {
  const AppManifest& manifest = *wiring.manifest;
  // Before the display: a home whose data folder cannot be made ends the start with the reason.
  const ProfileFolders paths = profile_folders(manifest.identifier);
  auto folders = prepare_start_folders(paths.former_data, paths.data, paths.cache, paths.config_home);
  if (!folders.is_ok()) return fail(folders.error_message());
  if (!folders.value().temporary_cache_home.empty()) {
    // The sandbox of the web process binds folders below the user's cache folder, and one that is
    // no folder ends every web process: the private folder stands in for it in this process.
    temporary_cache_ = folders.value().temporary_cache_home;
    setenv("XDG_CACHE_HOME", temporary_cache_.c_str(), 1);
  }
  if (!folders.value().temporary_config_home.empty()) {
    temporary_config_ = folders.value().temporary_config_home;
    setenv("XDG_CONFIG_HOME", temporary_config_.c_str(), 1);
  }
  g_set_prgname(manifest.identifier.c_str());
  g_set_application_name(manifest.product_name.c_str());
  // Opening an X display, GDK asks GLX for its version, which maps Mesa's driver and LLVM into
  // this process for good; nothing here draws with GL (the views paint without it). Unless the
  // user chose otherwise, GL is off while the display opens and put back at once: the web
  // process, started later, inherits the environment.
  std::optional<ScopedEnvironmentValue> no_gl_here;
  if (std::getenv("GDK_GL") == nullptr) no_gl_here.emplace("GDK_GL", "disable");
  const bool display_opened = gtk_init_check(nullptr, nullptr) == TRUE;
  no_gl_here.reset();
  if (!display_opened) return fail("cannot open the display (is DISPLAY set?)");
  context_ = make_web_context(manifest, folders.value());
  if (!context_) return fail("cannot create the web context");

  set_default_icons(load_icons(manifest));

  for (const auto& config : manifest.windows) {
    windows_.push_back(std::make_unique<WebWindow>(context_.get(), config, wiring, *this,
                                                   [this] { on_window_destroyed(); }));
  }
  if (windows_.empty()) return fail("the manifest names no window");
  return {};
}

Result<void> GtkPlatform::run(const HostWiring& wiring) {
  if (auto opened = open(wiring); !opened.is_ok()) return opened;
  if (!has_open_windows()) return {};
  loop_running_ = true;
  gtk_main();
  loop_running_ = false;
  return {};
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
