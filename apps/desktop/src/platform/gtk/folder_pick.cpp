#include "platform/gtk/folder_pick.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/plugin/worker_pool.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/page_notice.h"
#include "platform/gtk/web_window.h"
#include "platform/posix/folder_copy.h"

namespace qm::gtk {
namespace fs = std::filesystem;

namespace {

// One copy or clean-up of the mirror at a time: a second pick must not empty the mirror under the
// copy of the first.
std::mutex& mirror_lock() {
  static std::mutex lock;
  return lock;
}

struct PickState {
  fs::path mirror;
  bool next_is_folder = false;
};

struct Picked {
  fs::path copy;
  std::size_t skipped = 0;
};

void empty_mirror(const fs::path& mirror) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(mirror, error)) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

// Runs on a worker: the window keeps drawing while a big folder is listed and copied.
Result<Picked> copy_for_page(const fs::path& picked, const fs::path& mirror) {
  const std::lock_guard hold(mirror_lock());
  // Copies the page has not said it read are of earlier picks, which the page has left behind.
  empty_mirror(mirror);
  const auto source = resolve_picked_folder(picked);
  if (!source.is_ok()) return fail(source.error_message());
  // Named as picked (a link's name, not its target's): the page sees the folder the user chose.
  const fs::path name = picked.filename().empty() ? source.value().filename() : picked.filename();
  const fs::path target = mirror / std::to_string(g_get_real_time()) / name;
  DiskFolderAccess disk;
  const auto copy = copy_folder(source.value(), target, {}, disk);
  if (!copy.is_ok()) {
    std::error_code ignored;
    fs::remove_all(target.parent_path(), ignored);
    return fail(copy.error_message());
  }
  return Picked{target, copy.value().skipped};
}

// This API level hands plain script messages over as a JavaScript result, not a bare value.
void on_pick_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto* state = static_cast<PickState*>(data);
  GCharPtr kind(jsc_value_to_string(webkit_javascript_result_get_js_value(message)));
  const std::string text = kind ? kind.get() : "";
  if (text == "read") {
    WorkerPool::shared().submit([mirror = state->mirror] {
      const std::lock_guard hold(mirror_lock());
      empty_mirror(mirror);
    });
    return;
  }
  state->next_is_folder = text == "folder";
}

// Tells the page how the pick went, then answers the chooser: the page hears the reason or the
// skipped count before its input changes.
void answer(const GObjectPtr<WebKitWebView>& view,
            std::shared_ptr<GObjectPtr<WebKitFileChooserRequest>> request, const Result<Picked>& picked) {
  nlohmann::json detail;
  std::optional<std::string> path;
  if (picked.is_ok()) {
    detail = {{"skipped", picked.value().skipped}};
    path = picked.value().copy.string();
  } else {
    std::cerr << "quillmoor: the picked folder is not handed to the page: " << picked.error_message() << "\n";
    detail = {{"refused", picked.error_message()}};
  }
  const std::string text = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string script = std::string("document.dispatchEvent(new CustomEvent('") + kFolderPickEvent +
                             "', { detail: " + nlohmann::json(text).dump() + " }));";
  run_page_script(view.get(), script, [request = std::move(request), path = std::move(path)] {
    if (!path) {
      webkit_file_chooser_request_cancel(request->get());
      return;
    }
    const gchar* files[] = {path->c_str(), nullptr};
    webkit_file_chooser_request_select_files(request->get(), files);
  });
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
  show_file_chooser(
      parent, dialog,
      [held, view = std::make_shared<GObjectPtr<WebKitWebView>>(GObjectPtr<WebKitWebView>::retain(view)),
       mirror = state->mirror](std::optional<std::vector<std::string>> paths) mutable {
        if (!paths || paths->empty()) {
          webkit_file_chooser_request_cancel(held->get());
          return;
        }
        // GObjects stay on the UI thread; the worker sees only paths.
        WorkerPool::shared().submit([held = std::move(held), view = std::move(view),
                                     picked = fs::path(paths->front()), mirror]() mutable {
          auto copy = std::make_shared<Result<Picked>>(copy_for_page(picked, mirror));
          invoke_on_main_thread([held = std::move(held), view = std::move(view), copy]() mutable {
            answer(*view, std::move(held), *copy);
          });
        });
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

void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view, fs::path mirror) {
  // Owned by the manager, which the view keeps alive: both signals find it while they can fire.
  auto owned = std::make_unique<PickState>(PickState{std::move(mirror)});
  PickState* state = owned.get();
  g_object_set_data_full(G_OBJECT(manager), "quillmoor-folder-pick", give_to_glib(std::move(owned)),
                         release_given<PickState>);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kFilePickHandler,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kFilePickHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_pick_message), state);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), state);
}

}  // namespace qm::gtk
