#include "platform/gtk/folder_pick.h"

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gtk/file_chooser.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/web_window.h"

namespace qm::gtk {
namespace fs = std::filesystem;

namespace {

struct PickState {
  fs::path mirror;
  bool next_is_folder = false;
};

// This API level hands plain script messages over as a JavaScript result, not a bare value.
void on_pick_hint(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto* state = static_cast<PickState*>(data);
  GCharPtr kind(jsc_value_to_string(webkit_javascript_result_get_js_value(message)));
  state->next_is_folder = kind && std::string(kind.get()) == "folder";
}

bool hidden(const fs::path& path) { return path.filename().string().starts_with("."); }

void answer(WebKitFileChooserRequest* request, const fs::path& picked, const fs::path& mirror) {
  const auto copy = mirror_picked_folder(picked, mirror);
  if (!copy) {
    std::cerr << "quillmoor: the folder " << picked << " could not be handed to the page (over "
              << kMirrorMaxFiles << " files or " << (kMirrorMaxBytes >> 20) << " MiB, or unreadable)\n";
    webkit_file_chooser_request_cancel(request);
    return;
  }
  const std::string path = copy->string();
  const gchar* files[] = {path.c_str(), nullptr};
  webkit_file_chooser_request_select_files(request, files);
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  auto* state = static_cast<PickState*>(data);
  // A hint is good for the one chooser its click opens.
  if (!std::exchange(state->next_is_folder, false)) return FALSE;
  // The chooser answers later: the request is kept until then.
  auto held = std::make_shared<GObjectPtr<WebKitFileChooserRequest>>(
      GObjectPtr<WebKitFileChooserRequest>::retain(request));
  FileDialog dialog;
  dialog.target = FileDialogTarget::Folders;
  dialog.title = "Select Folder";
  dialog.can_create_directories = false;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  show_file_chooser(parent, dialog,
                    [held, mirror = state->mirror](std::optional<std::vector<std::string>> paths) {
                      if (!paths || paths->empty()) {
                        webkit_file_chooser_request_cancel(held->get());
                        return;
                      }
                      answer(held->get(), paths->front(), mirror);
                    });
  return TRUE;
}

}  // namespace

fs::path folder_pick_mirror(const ProfileFolders& folders) {
  return fs::path(folders.cache) / "folder-picks";
}

void prepare_folder_pick_mirror(WebKitWebContext* context, const fs::path& mirror) {
  std::error_code ignored;  // a mirror that cannot be emptied only keeps old copies
  fs::remove_all(mirror, ignored);
  fs::create_directories(mirror, ignored);
  webkit_web_context_add_path_to_sandbox(context, mirror.c_str(), TRUE);
}

std::optional<fs::path> mirror_picked_folder(const fs::path& picked, const fs::path& mirror) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(picked, error))) return std::nullopt;
  // Each pick gets a fresh folder: the page may still read the files of the one before.
  for (const auto& entry : fs::directory_iterator(mirror, error)) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
  const fs::path target = mirror / std::to_string(g_get_real_time()) / picked.filename();
  fs::create_directories(target, error);
  if (error) return std::nullopt;

  std::size_t files = 0;
  std::uintmax_t bytes = 0;
  fs::recursive_directory_iterator it(picked, fs::directory_options::skip_permission_denied, error);
  if (error) return std::nullopt;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) return std::nullopt;
    const fs::path& source = it->path();
    const fs::file_status status = it->symlink_status(error);
    if (error || hidden(source) || fs::is_symlink(status)) {
      if (fs::is_directory(status)) it.disable_recursion_pending();
      continue;
    }
    const fs::path copy = target / fs::relative(source, picked);
    if (fs::is_directory(status)) {
      fs::create_directories(copy, error);
    } else if (fs::is_regular_file(status)) {
      bytes += it->file_size(error);
      if (++files > kMirrorMaxFiles || bytes > kMirrorMaxBytes) return std::nullopt;
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
    }
    if (error) return std::nullopt;
  }
  return target;
}

void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view, fs::path mirror) {
  // Owned by the manager, which the view keeps alive: both signals find it while they can fire.
  auto owned = std::make_unique<PickState>(PickState{std::move(mirror)});
  PickState* state = owned.get();
  g_object_set_data_full(G_OBJECT(manager), "quillmoor-folder-pick", give_to_glib(std::move(owned)),
                         release_given<PickState>);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kFilePickHandler,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kFilePickHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_pick_hint), state);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), state);
}

}  // namespace qm::gtk
