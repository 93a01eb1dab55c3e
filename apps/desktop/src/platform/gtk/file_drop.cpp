#include "platform/gtk/file_drop.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {
namespace {

// A dropped file larger than this is not handed over: the page would refuse it anyway (its
// largest image is 5 MiB) and reading it would stall the window.
constexpr gsize kMaxDroppedFileBytes = gsize{64} * 1024 * 1024;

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

// The page script that delivers the files as a drop at (x, y) of the view.
std::string drop_script(const nlohmann::json& files, gint x, gint y) {
  return "(() => {"
         "  const dt = new DataTransfer();"
         "  for (const f of " +
         files.dump() +
         ") {"
         "    const bytes = Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0));"
         "    dt.items.add(new File([bytes], f.name, { type: f.type }));"
         "  }"
         "  const x = " +
         std::to_string(x) + ", y = " + std::to_string(y) +
         ";"
         "  const target = document.elementFromPoint(x, y) || document.body;"
         "  target.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, composed: true,"
         "    clientX: x, clientY: y, dataTransfer: dt }));"
         "})();";
}

nlohmann::json read_files(const std::vector<std::string>& paths) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& path : paths) {
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info = GObjectPtr<GFileInfo>::adopt(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info && static_cast<gsize>(g_file_info_get_size(info.get())) > kMaxDroppedFileBytes) {
      std::fprintf(stderr, "quillmoor: dropped file too large to hand to the page: %s\n", path.c_str());
      continue;
    }
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
      std::fprintf(stderr, "quillmoor: cannot read dropped file %s: %s\n", path.c_str(), error->message);
      g_error_free(error);
      continue;
    }
    gchar* content_type =
        g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(contents), length, nullptr);
    gchar* mime = content_type ? g_content_type_get_mime_type(content_type) : nullptr;
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(contents), length);
    GCharPtr name(g_path_get_basename(path.c_str()));
    files.push_back({{"name", name.get()}, {"type", mime ? mime : ""}, {"data", base64}});
    g_free(base64);
    g_free(mime);
    g_free(content_type);
    g_free(contents);
  }
  return files;
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  const bool ours = state->context.get() == context && !state->paths.empty();
  const auto paths = std::move(state->paths);
  state->paths.clear();
  state->context.reset();
  if (!ours) return FALSE;  // WebKit's drop
  gtk_drag_finish(context, TRUE, FALSE, time);
  const nlohmann::json files = read_files(paths);
  if (!files.empty()) {
    const std::string script = drop_script(files, x, y);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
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
