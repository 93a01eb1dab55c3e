#include "e2e/page_driver_e2e.h"

#include <glib.h>

#include <filesystem>
#include <optional>
#include <utility>

namespace qm::e2e::page {
namespace {

GdkDevice* pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }

// Input only reaches the page of the active window.
void activate(const Host& host) {
  GtkWindow* window = host.main().window();
  if (!gtk_window_is_active(window)) {
    gtk_window_present(window);
    (void)host.pump_until([&] { return gtk_window_is_active(window) == TRUE; }, kDefaultWaitMs / 9);
  }
}

// The view delivers input to the page asynchronously. A capturing listener on the page's window
// counts what arrived, so that each action returns only once the page has handled it.
int seen(const Host& host, const char* kind) {
  const auto count = host.eval(
      "if (!window.__qmInputSeen) {"
      "  window.__qmInputSeen = { click: 0, keyup: 0, mousemove: 0 };"
      "  for (const kind of Object.keys(window.__qmInputSeen))"
      "    window.addEventListener(kind, () => window.__qmInputSeen[kind]++, true);"
      // Where the button went down, before the page could react to it (and draw the element anew).
      "  window.addEventListener('mousedown', (e) => {"
      "    const [el, find] = window.__qmClickTarget ?? [];"
      "    (window.__qmPressed ?"
      "?= []).push(!!el && (el.contains(e.target) || !!find()?.contains(e.target)));"
      "  }, true);"
      "}"
      "return window.__qmInputSeen[" +
      js_string(kind) + "];");
  return count.is_number() ? count.get<int>() : -1;
}

bool wait_seen(const Host& host, const char* kind, int count) {
  return host.pump_until([&] { return seen(host, kind) >= count; });
}

GdkWindow* view_window(const Host& host) { return gtk_widget_get_window(GTK_WIDGET(host.main().view())); }

void send_pointer(const Host& host, GdkEventType type, double x, double y,
                  GdkModifierType modifiers = GdkModifierType{}) {
  GdkWindow* window = view_window(host);
  GdkEvent* event = gdk_event_new(type);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  // Motion and button events share these fields under different struct types.
  const auto place = [&](auto& e) {
    e.window = GDK_WINDOW(g_object_ref(window));
    e.send_event = TRUE;
    e.time = GDK_CURRENT_TIME;
    e.x = x;
    e.y = y;
    e.x_root = origin_x + x;
    e.y_root = origin_y + y;
    e.state = modifiers;
  };
  if (type == GDK_MOTION_NOTIFY) {
    place(event->motion);
  } else {
    place(event->button);
    event->button.button = 1;
    if (type == GDK_BUTTON_RELEASE) event->button.state = modifiers | GDK_BUTTON1_MASK;
  }
  gdk_event_set_device(event, pointer());
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Centre of the first shown element matching `selector`, in view coordinates, after scrolling it in,
// once the element holds still (the same box over two frames: content arriving late moves it) and
// is what a click at its centre reaches. The element is kept as the click's target.
std::optional<std::pair<double, double>> centre_of(const Host& host, const std::string& selector) {
  const std::string measure = "const find = () => document.querySelector(" + js_string(selector) +
                              ");"
                              "let el = find();"
                              "if (!el) return null;"
                              "el.scrollIntoView({ block: 'center', inline: 'center' });"
                              "const frame = () => new Promise((resolve) => {"
                              "  requestAnimationFrame(() => resolve());"
                              "  setTimeout(resolve, 100);"
                              "});"
                              "let r = el.getBoundingClientRect();"
                              // Found again each frame: the page may have drawn it anew meanwhile.
                              "for (let still = 0, frames = 0; still < 2 && frames < 50; frames++) {"
                              "  await frame();"
                              "  el = find();"
                              "  if (!el) return null;"
                              "  const next = el.getBoundingClientRect();"
                              "  still = next.x === r.x && next.y === r.y && next.width === r.width &&"
                              "      next.height === r.height ? still + 1 : 0;"
                              "  r = next;"
                              "}"
                              "if (r.width === 0 || r.height === 0) return null;"
                              "const x = r.left + r.width / 2, y = r.top + r.height / 2;"
                              "const hit = document.elementFromPoint(x, y);"
                              "if (hit === null || !el.contains(hit)) return 'covered';"
                              "window.__qmClickTarget = [el, find];"
                              "window.__qmPressed = [];"
                              "return [x, y];";
  nlohmann::json box;
  // Something may lie over it a moment longer (a closing popup, a dialog fading out).
  (void)host.pump_until(
      [&] {
        box = host.eval(measure);
        return box != "covered";
      },
      kDefaultWaitMs / 6);
  if (!box.is_array()) return std::nullopt;
  return std::pair{box[0].get<double>(), box[1].get<double>()};
}

// Hands one key's press and release to the window; the page gets them later.
void send_key(const Host& host, guint keyval, GdkModifierType modifiers) {
  send_key_events(gtk_widget_get_window(GTK_WIDGET(host.main().window())), keyval, modifiers);
}

}  // namespace

void press_key(const Host& host, guint keyval, GdkModifierType modifiers) {
  activate(host);
  const int before = seen(host, "keyup");
  send_key(host, keyval, modifiers);
  (void)wait_seen(host, "keyup", before + 1);
}

void type_text(const Host& host, std::string_view text) {
  const std::string owned(text);
  for (const gchar* at = owned.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar ch = g_utf8_get_char(at);
    press_key(host, ch == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(ch));
  }
}

void type_at_once(const Host& host, std::string_view text) {
  activate(host);
  const int before = seen(host, "keyup");
  int keys = 0;
  const std::string owned(text);
  for (const gchar* at = owned.c_str(); *at != '\0'; at = g_utf8_next_char(at), ++keys) {
    const gunichar ch = g_utf8_get_char(at);
    send_key(host, ch == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(ch), GdkModifierType{});
  }
  (void)wait_seen(host, "keyup", before + keys);
}

bool hover(const Host& host, const std::string& selector) {
  activate(host);
  const auto centre = centre_of(host, selector);
  if (!centre) return false;
  const int before = seen(host, "mousemove");
  send_pointer(host, GDK_MOTION_NOTIFY, centre->first, centre->second);
  return wait_seen(host, "mousemove", before + 1);
}

bool click(const Host& host, const std::string& selector, GdkModifierType modifiers) {
  activate(host);
  const auto centre = centre_of(host, selector);
  if (!centre) return false;
  const auto [x, y] = *centre;
  const int before = seen(host, "click");
  send_pointer(host, GDK_MOTION_NOTIFY, x, y, modifiers);
  send_pointer(host, GDK_BUTTON_PRESS, x, y, modifiers);
  send_pointer(host, GDK_BUTTON_RELEASE, x, y, modifiers);
  // A click that reached something else (the element moved meanwhile) did not do what the caller asked.
  return wait_seen(host, "click", before + 1) &&
         host.eval("return window.__qmPressed?.[0] === true;") == true;
}

bool click_text(const Host& host, const std::string& selector, const std::string& text,
                GdkModifierType modifiers) {
  const auto marked = host.eval(
      "document.querySelector('[data-qm-e2e-target]')?.removeAttribute('data-qm-e2e-target');"
      "const el = [...document.querySelectorAll(" +
      js_string(selector) + ")].find((e) => e.textContent.trim() === " + js_string(text) +
      ");"
      "if (!el) return false;"
      "el.setAttribute('data-qm-e2e-target', '');"
      "return true;");
  return marked == true && click(host, "[data-qm-e2e-target]", modifiers);
}

bool wait_for(const Host& host, const std::string& condition, int timeout_ms) {
  const std::string body = "return (" + condition + ") === true;";
  return host.pump_until([&] { return host.eval(body) == true; }, timeout_ms);
}

nlohmann::json stored_records(const Host& host, const std::string& store) {
  return host.eval(R"(
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('quillmoor');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    try {
      return await new Promise((resolve, reject) => {
        const all = db.transaction()" +
                   js_string(store) + R"().objectStore()" + js_string(store) + R"().getAll();
        all.onsuccess = () => resolve(all.result);
        all.onerror = () => reject(all.error);
      });
    } finally {
      db.close();
    })");
}

std::string editor_text(const Host& host) {
  const auto text = host.eval(
      "const lines = document.querySelectorAll('.cm-editor .cm-content .cm-line');"
      "return Array.from(lines, (line) => line.textContent).join('\\n');");
  return text.is_string() ? text.get<std::string>() : std::string();
}

bool focus_editor_end(const Host& host) {
  const std::string focused =
      "document.activeElement && document.activeElement.classList.contains('cm-content')";
  // The editor may draw the pressed line anew as it takes the focus; WebKit then sends no click, though
  // the press focused the editor. So a focused editor is what counts, and a click that did neither is tried
  // again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const bool clicked = click(host, ".cm-editor .cm-content .cm-line");
    // A loaded machine can take seconds to move the focus: the usual wait after a click that landed.
    if (wait_for(host, focused, clicked ? kDefaultWaitMs : 5000)) {
      press_key(host, GDK_KEY_End, GDK_CONTROL_MASK);
      return true;
    }
  }
  return false;
}

bool make_blank_note(const Host& host) {
  return click_text(host, "[data-testid=notes-view] button", "+ New Note") &&
         wait_for(host,
                  "document.querySelector('[data-testid=blank-card]') !== null && "
                  "document.querySelector('[data-testid=workflow-card]') !== null && "
                  "document.querySelector('[data-testid=note-template-card]') !== null") &&
         click(host, "[data-testid=blank-card]") &&
         wait_for(host,
                  "/^\\/notes\\/[0-9a-f]{21}$/.test(location.pathname) && "
                  "document.querySelector('.cm-editor .cm-line') !== null");
}

GtkFileChooserDialog* open_chooser() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkFileChooserDialog* found = nullptr;
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      found = GTK_FILE_CHOOSER_DIALOG(it->data);
  }
  g_list_free(toplevels);
  return found;
}

bool answer_chooser(const Host& host, GtkResponseType response) {
  return host.pump_until([&] {
    if (GtkFileChooserDialog* open = open_chooser()) gtk_dialog_response(GTK_DIALOG(open), response);
    host.pump_for(50);
    return open_chooser() == nullptr;
  });
}

bool select_in_chooser(const Host& host, const std::string& path) {
  GtkFileChooserDialog* open = open_chooser();
  if (open == nullptr) return false;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open);
  const std::string parent = std::filesystem::path(path).parent_path().string();
  gtk_file_chooser_set_current_folder(chooser, parent.c_str());
  return host.pump_until([&] {
    gtk_file_chooser_select_filename(chooser, path.c_str());
    host.pump_for(50);
    gtk::GCharPtr name(gtk_file_chooser_get_filename(chooser));
    return name && path == name.get();
  });
}

bool import_folder(const Host& host, const std::string& folder) {
  if (!wait_for(host, "document.querySelector('[data-testid=import-source-obsidian]') !== null") ||
      !click(host, "[data-testid=import-source-obsidian]") ||
      !wait_for(host,
                "document.querySelector('[data-testid=import-pick]')?.textContent === 'Select Folder'") ||
      !click(host, "[data-testid=import-pick]") ||
      !host.pump_until([] { return open_chooser() != nullptr; })) {
    return false;
  }
  if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(open_chooser())) != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)
    return false;
  // The user goes to the folder's parent and picks the folder.
  return select_in_chooser(host, folder) && answer_chooser(host, GTK_RESPONSE_ACCEPT);
}

bool restore_backup(const Host& host, const std::string& file) {
  if (!wait_for(host,
                "[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Restore')") ||
      !click_text(host, "button", "Restore") || !host.pump_until([] { return open_chooser() != nullptr; })) {
    return false;
  }
  if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(open_chooser())) != GTK_FILE_CHOOSER_ACTION_OPEN)
    return false;
  return select_in_chooser(host, file) && answer_chooser(host, GTK_RESPONSE_ACCEPT);
}

std::string js_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace qm::e2e::page
