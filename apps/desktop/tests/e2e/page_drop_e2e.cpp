// Files dragged from outside onto the real window, through GTK's own drag and drop (the X drag
// protocol): an image dropped on a note goes into the note, and no drop takes the window away from
// the application.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/page_driver_e2e.h"
#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using page::js_string;
using page::wait_for;

// A small PNG file in the test home.
std::string write_png(const std::string& name) {
  const std::string path = current_home().root + "/" + name;
  GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
  gdk_pixbuf_fill(pixels, 0x3a9a70ff);
  const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, nullptr) == TRUE;
  g_object_unref(pixels);
  return saved ? path : std::string();
}

void give_uri(GtkWidget*, GtkSelectionData* data, guint, guint, gpointer uri) {
  gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

void note_finished(GdkDragContext*, gpointer ended) { *static_cast<bool*>(ended) = true; }

// Drags `path` from a small source window of this process onto the view at the centre of the first
// element matching `selector`, and drops it there; true once the drag has ended.
bool drop_file(const Host& host, const std::string& path, const std::string& selector) {
  const auto box =
      host.eval("const el = document.querySelector(" + js_string(selector) +
                "); if (!el) return null; const r = el.getBoundingClientRect();"
                "return [Math.round(r.left + Math.min(r.width / 2, 40)), Math.round(r.top + r.height / 2)];");
  if (!box.is_array()) return false;
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(host.main().view()));
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(view_window, &origin_x, &origin_y);
  const int x = origin_x + box[0].get<int>();
  const int y = origin_y + box[1].get<int>();

  GtkWidget* source = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(source), 0, 0);
  gtk_window_resize(GTK_WINDOW(source), 4, 4);
  gtk_widget_show(source);
  (void)host.pump_until([&] { return gtk_widget_get_mapped(source) == TRUE; }, kDefaultWaitMs / 9);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) {
    g_error_free(error);
    gtk_widget_destroy(source);
    return false;
  }
  // The source side of the X drag protocol, as a file manager does it: a drag context on our own
  // window and the drag selection, which answers the dropped file's address.
  bool ended = false;
  GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  GList* targets = g_list_append(nullptr, uri_list);
  GdkDragContext* drag = gdk_drag_begin(gtk_widget_get_window(source), targets);
  g_list_free(targets);
  if (drag != nullptr) {
    g_signal_connect(drag, "dnd-finished", G_CALLBACK(note_finished), &ended);
    // The drag's own selection is only known once it has a protocol; the X drag protocol's is this.
    const GdkAtom selection = gdk_atom_intern_static_string("XdndSelection");
    (void)gtk_selection_owner_set(source, selection, GDK_CURRENT_TIME);
    gtk_selection_add_target(source, selection, uri_list, 0);
    g_signal_connect(source, "selection-get", G_CALLBACK(give_uri), uri);
    GdkWindow* dest = nullptr;
    GdkDragProtocol protocol = GDK_DRAG_PROTO_NONE;
    gdk_drag_find_window_for_screen(drag, nullptr, gdk_screen_get_default(), x, y, &dest, &protocol);
    if (dest != nullptr) {
      // Hover until the view answers that it takes the file, then let go.
      (void)host.pump_until(
          [&] {
            gdk_drag_motion(drag, dest, protocol, x, y, GDK_ACTION_COPY, GDK_ACTION_COPY, GDK_CURRENT_TIME);
            host.pump_for(50);
            return gdk_drag_context_get_selected_action(drag) != 0;
          },
          kDefaultWaitMs / 6);
      for (int more = 0; more < 5; ++more) {
        gdk_drag_motion(drag, dest, protocol, x + more, y, GDK_ACTION_COPY, GDK_ACTION_COPY,
                        GDK_CURRENT_TIME);
        host.pump_for(50);
      }
      gdk_drag_drop(drag, GDK_CURRENT_TIME);
      (void)host.pump_until([&] { return ended; }, kDefaultWaitMs / 6);
    }
    g_object_unref(drag);
  }
  gtk_widget_destroy(source);
  g_free(uri);
  return ended;
}

constexpr const char* kShowsTheApp =
    "location.href.startsWith('quillmoor://app/') && document.querySelector('[data-testid=sidebar]') !== "
    "null";

nlohmann::json open_note_text(const Host& host) {
  const auto id = host.eval("return location.pathname.split('/')[2];");
  for (const auto& note : page::stored_records(host, "notes")) {
    if (note["id"] == id) return note["content"];
  }
  return nullptr;
}

TEST(PageDrop, AnImageFileDroppedOnANoteIsStoredInIt) {
  Host& host = shared_host();
  const std::string png = write_png("drop-test_shot.png");
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(host.load("quillmoor://app/notes"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=notes-view]') !== null"));
  ASSERT_TRUE(page::make_blank_note(host));
  ASSERT_TRUE(page::focus_editor_end(host));
  page::type_text(host, "Dropped:\n");

  // Onto the empty line under the text, so the image gets a line of its own and is drawn.
  ASSERT_TRUE(drop_file(host, png, ".cm-editor .cm-content .cm-line:last-child"));
  ASSERT_TRUE(host.pump_until([&] {
    const auto text = open_note_text(host);
    return text.is_string() &&
           text.get<std::string>().starts_with("Dropped:\n![drop test shot](data:image/png;base64,");
  }));
  // The file's address is not typed into the note as text.
  EXPECT_EQ(open_note_text(host).get<std::string>().find("file:"), std::string::npos);
  EXPECT_TRUE(wait_for(host, kShowsTheApp));
  EXPECT_TRUE(wait_for(host, "document.querySelector('.cm-image-preview-img')?.naturalWidth === 40"));
  const std::filesystem::path out = std::filesystem::path(QM_E2E_OUTPUT_DIR);
  std::filesystem::create_directories(out);
  EXPECT_TRUE(host.snapshot((out / "dropped-image.png").string()));
}

TEST(PageDrop, AFileDroppedOutsideTheEditorLeavesTheWindowOnTheApplication) {
  Host& host = shared_host();
  const std::string png = write_png("stray.png");
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(host.load("quillmoor://app/notes"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=notes-view]') !== null"));
  const auto before = host.eval("return location.href;");

  ASSERT_TRUE(drop_file(host, png, "[data-testid=sidebar]"));
  host.pump_for(500);
  EXPECT_TRUE(wait_for(host, kShowsTheApp));
  EXPECT_EQ(host.eval("return location.href;"), before);
}

// A drop over the page's image limit is refused before the host reads it: the window answers
// throughout, the note is left as it was, and the page says why.
TEST(PageDrop, AFileOverFiveMegabytesIsRefusedWithoutReadingItAndThePageSaysSo) {
  Host& host = shared_host();
  const std::string huge = current_home().root + "/huge-photo.png";
  // Sparse: 60 MiB long on disk without the cost of writing it.
  { std::ofstream(huge) << ""; }
  std::filesystem::resize_file(huge, std::uintmax_t{60} << 20);
  ASSERT_TRUE(host.load("quillmoor://app/notes"));
  ASSERT_TRUE(wait_for(host, "document.querySelector('[data-testid=notes-view]') !== null"));
  ASSERT_TRUE(page::make_blank_note(host));
  ASSERT_TRUE(page::focus_editor_end(host));
  page::type_text(host, "Kept as it is\n");
  ASSERT_TRUE(host.pump_until([&] { return open_note_text(host) == "Kept as it is\n"; }));

  const LoopGapMeter gaps;
  ASSERT_TRUE(drop_file(host, huge, ".cm-editor .cm-content .cm-line:last-child"));
  EXPECT_TRUE(wait_for(host,
                       "[...document.querySelectorAll('[role=alert]')].some((n) => n.textContent.includes("
                       "'huge-photo.png is too large (60.0MB). Maximum is 5MB.'))"));
  host.pump_for(300);
  EXPECT_LT(gaps.longest_ms(), LoopGapMeter::kAnsweringMs);
  EXPECT_EQ(open_note_text(host), "Kept as it is\n");
  EXPECT_TRUE(wait_for(host, kShowsTheApp));
}

}  // namespace
}  // namespace qm::e2e
