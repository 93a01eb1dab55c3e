#include "platform/gtk/file_drop.h"

#include <gtk/gtk.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/page/dropped_files.h"
#include "core/plugin/worker_pool.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/page_notice.h"

namespace qm::gtk {
namespace {

struct DropState {
  // The local files of the drag now over the view, from the data WebKit asked for while hovering.
  // Held so that a later drag cannot reuse its address.
  GObjectPtr<GdkDragContext> context;
  std::vector<std::string> paths;
};

bool is_uri_list(GtkSelectionData* data) {
  return gtk_selection_data_get_target(data) == gdk_atom_intern_static_string("text/uri-list");
}

// Watches the data of drags from outside the view (WebKit's own drags, the folder tree's, have the
// view as their source) and remembers which local files they carry. WebKit still gets the data.
void on_data_received(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                      guint, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  if (!is_uri_list(data) || gtk_drag_get_source_widget(context) == view) return;
  state->context = GObjectPtr<GdkDragContext>::retain(context);
  state->paths.clear();
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      state->paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
}

using SharedView = std::shared_ptr<GObjectPtr<WebKitWebView>>;

// What a drop hands the page: its scripts, run in order, and a line for each refused file.
struct DropDelivery {
  std::vector<std::string> scripts;
  std::vector<std::string> refusals;
};

std::string media_type(const std::string& path, const std::string& bytes) {
  const GCharPtr content_type(g_content_type_guess(
      path.c_str(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr));
  const GCharPtr mime(content_type ? g_content_type_get_mime_type(content_type.get()) : nullptr);
  return mime ? mime.get() : "";
}

// Reads at most `limit` + 1 bytes: a file that grew past the limit since it was listed is refused too.
bool read_bounded(const std::string& path, std::uintmax_t limit, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(static_cast<std::size_t>(limit) + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes.size() <= limit;
}

// Runs on a worker: nothing is read before its size is known to fit, and the reading and encoding
// of up to a whole drop's bytes never hold up the window.
DropDelivery prepare_drop(const std::vector<std::string>& paths, gint x, gint y, std::uint64_t id) {
  std::vector<std::string> files;
  std::vector<DropCandidate> candidates;
  for (const auto& path : paths) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) continue;
    files.push_back(path);
    candidates.push_back({std::filesystem::path(path).filename().string(), size});
  }
  const DropPlan plan = plan_drop(candidates);
  DropDelivery delivery{{}, plan.refusals};
  std::vector<DroppedFile> read;
  for (const std::size_t index : plan.accepted) {
    DroppedFile file{candidates[index].name, "", {}};
    if (!read_bounded(files[index], kMaxDroppedFileBytes, file.bytes)) {
      std::cerr << "quillmoor: cannot read dropped file " << files[index] << "\n";
      delivery.refusals.push_back(file.name + " could not be read.");
      continue;
    }
    file.type = media_type(files[index], file.bytes);
    read.push_back(std::move(file));
  }
  if (!read.empty()) delivery.scripts = drop_scripts(read, x, y, id);
  return delivery;
}

void run_scripts_from(SharedView view, std::shared_ptr<const std::vector<std::string>> scripts,
                      std::size_t next) {
  if (next >= scripts->size() || !*view) return;
  WebKitWebView* target = view->get();
  run_page_script(target, (*scripts)[next], [view = std::move(view), scripts, next]() mutable {
    run_scripts_from(std::move(view), std::move(scripts), next + 1);
  });
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  const bool ours = state->context.get() == context && !state->paths.empty();
  const auto paths = std::move(state->paths);
  state->paths.clear();
  state->context.reset();
  if (!ours) return FALSE;  // WebKit's drop
  gtk_drag_finish(context, TRUE, FALSE, time);
  static std::atomic<std::uint64_t> drops{0};
  const std::uint64_t id = ++drops;
  auto target =
      std::make_shared<GObjectPtr<WebKitWebView>>(GObjectPtr<WebKitWebView>::retain(WEBKIT_WEB_VIEW(view)));
  WorkerPool::shared().submit([target = std::move(target), paths, x, y, id]() mutable {
    auto delivery = std::make_shared<DropDelivery>(prepare_drop(paths, x, y, id));
    // Back on the UI thread, where the view lives; the view's last reference is dropped there too.
    invoke_on_main_thread([target = std::move(target), delivery]() mutable {
      for (const auto& refusal : delivery->refusals) show_page_notice(target->get(), refusal);
      auto scripts = std::make_shared<const std::vector<std::string>>(std::move(delivery->scripts));
      run_scripts_from(std::move(target), std::move(scripts), 0);
    });
  });
  return TRUE;
}

}  // namespace

void forward_file_drops(WebKitWebView* view) {
  auto owned = std::make_unique<DropState>();
  DropState* state = owned.get();
  g_object_set_data_full(G_OBJECT(view), "qm-file-drop", give_to_glib(std::move(owned)),
                         release_given<DropState>);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
}

}  // namespace qm::gtk
