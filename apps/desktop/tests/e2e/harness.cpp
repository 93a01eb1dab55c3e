/*
 * Runs the application's host inside the test process, against a temporary home, and lets a test
 * act as page script, user and clock. The home must be made before GTK or GLib first looks up its
 * folders. A Host then assembles the wiring, opens the window and returns from its constructor
 * only when the page is ready. Everything runs on one thread: WebKit's answers arrive as callbacks
 * on the main loop, so script calls, loads and snapshots all wait through `pump_until`, which
 * turns that loop. The message-box helpers look up the open box afresh on each call and keep no
 * state.
 */
#include "e2e/harness.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "app/app_steps.h"

namespace qm::e2e {
namespace {

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

GtkMessageDialog* open_message_box() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkMessageDialog* found = nullptr;
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    // A box can be hidden and still be listed as a toplevel, so only visible ones count; with
    // several open, the last in the list wins.
    if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found = GTK_MESSAGE_DIALOG(it->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

}  // namespace

// GLib remembers the XDG folders from its first lookup, so variables exported after that would
// have no effect. The root should be an absolute path, as GLib ignores a relative one in
// `user-dirs.dirs`.
TestHome make_test_home(const std::string& root) {
  TestHome home{
      root, root + "/data", root + "/config", root + "/cache", root + "/Downloads", root + "/opened.txt"};
  for (const auto& dir : {home.data + "/applications", home.config, home.cache, home.downloads}) {
    g_mkdir_with_parents(dir.c_str(), 0700);
  }
  const std::string recorder = root + "/record-uri.sh";
  // Appends, so that several opened addresses pile up in the log, one to a line.
  write_file(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + home.opened_log + "'\n");
  g_chmod(recorder.c_str(), 0755);
  // `%u` hands over a single address, so the recorder runs once for each one opened.
  write_file(home.data + "/applications/qm-test-browser.desktop",
             "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + recorder +
                 " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/"
                 "mailto;\nNoDisplay=true\n");
  write_file(
      home.config + "/mimeapps.list",
      "[Default Applications]\nx-scheme-handler/http=qm-test-browser.desktop\n"
      "x-scheme-handler/https=qm-test-browser.desktop\nx-scheme-handler/mailto=qm-test-browser.desktop\n");
  write_file(home.config + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + home.downloads + "\"\n");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", home.data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", home.config.c_str(), 1);
  setenv("XDG_CACHE_HOME", home.cache.c_str(), 1);
  setenv("XDG_DATA_DIRS", "/usr/share", 1);
  // With a desktop named here, GIO would read that desktop's own `mimeapps.list` variant first,
  // which could choose another browser.
  unsetenv("XDG_CURRENT_DESKTOP");
  return home;
}

Host::Host() : Host(HostOptions{}) {}

Host::Host(const std::function<void(AppManifest&)>& adjust) : Host(HostOptions{.adjust = adjust}) {}

Host::Host(const HostOptions& options) : platform_(std::make_unique<gtk::GtkPlatform>()) {
  StartupSteps steps = app_startup_steps();
  // The old step is captured by value because this assignment replaces it; a reference would make
  // the new step call itself.
  steps.build_manifest = [build = steps.build_manifest, adjust = options.adjust] {
    AppManifest manifest = build();
    adjust(manifest);
    return manifest;
  };
  assembled_ = assemble_host(*platform_, steps);
  // Has to come before `open`, which is handed the wiring and starts the first load.
  if (!options.start_script.empty()) assembled_->wiring.startup_scripts.push_back(options.start_script);
  if (auto opened = platform_->open(assembled_->wiring); !opened.is_ok())
    throw std::runtime_error("cannot open the host: " + opened.error_message());
  if (!wait_ready()) throw std::runtime_error("the page did not load");
  if (!options.skip_welcome) return;
  // Every window test starts past the first-run welcome, so that it covers none of their pages;
  // the welcome's own test removes the mark again.
  (void)eval("localStorage.setItem('qm_has_onboarded', 'true'); return null;");
  webkit_web_view_reload(main().view());
  // Gives the reload time to begin; otherwise `wait_ready` could find the old page still complete
  // and return at once.
  pump_for(50);
  if (!wait_ready()) throw std::runtime_error("the page did not load again");
}

Host::~Host() = default;

// Looked up on each call, so a window closed in mid-test gives a clear exception instead of a
// stale reference.
gtk::WebWindow& Host::main() const {
  gtk::WebWindow* window = platform_->window("main");
  if (window == nullptr) throw std::runtime_error("the main window is closed");
  return *window;
}

// Tests `done` once before turning the loop, so a condition that already holds succeeds even with
// a time-out of 0. The deadline is checked only between iterations, so a slow callback can overrun
// it.
bool Host::pump_until(const std::function<bool()>& done, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // A ticking source keeps the blocking iteration from sleeping past the deadline.
  const guint tick = g_timeout_add(
      5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ok = done();
  while (!ok && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    ok = done();
  }
  g_source_remove(tick);
  return ok;
}

void Host::pump_for(int ms) const {
  (void)pump_until([] { return false; }, ms);
}

nlohmann::json Host::eval(const std::string& body) const { return eval_in_world(body, nullptr); }

// Starts the script, then turns the loop until the callback has filled the shared state. It may be
// called from inside a `pump_until` condition, which simply nests the loop.
nlohmann::json Host::eval_in_world(const std::string& body, const char* world) const {
  struct State {
    bool done = false;
    nlohmann::json result;
  };
  // Shared with the callback: an answer that comes after the time-out must find it still there.
  auto state = std::make_shared<State>();
  webkit_web_view_call_async_javascript_function(
      main().view(), body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        // Takes over the heap-held pointer, so this share of the state is released however the
        // callback ends.
        const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(data));
        State& s = **owner;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (error != nullptr) {
          s.result = {{"thrown", error->message}};
          g_error_free(error);
        } else if (value == nullptr || jsc_value_is_undefined(value)) {
          // JSON has no undefined, so a script without a return value answers null.
          s.result = nullptr;
        } else {
          gtk::GCharPtr json(jsc_value_to_json(value, 0));
          // Parsing with exceptions off: one must not pass through the C code that calls this.
          s.result = json ? nlohmann::json::parse(json.get(), nullptr, false) : nlohmann::json();
        }
        if (value != nullptr) g_object_unref(value);
        s.done = true;
      },
      new std::shared_ptr<State>(state));  // NOLINT(cppcoreguidelines-owning-memory): the callback owns it
  // The same shape as a throw in the page, so callers handle both alike.
  if (!pump_until([&] { return state->done; })) return {{"thrown", "timed out"}};
  return state->result;
}

bool Host::wait_ready() const {
  if (!pump_until([&] { return !webkit_web_view_is_loading(main().view()); })) return false;
  // A script that throws or times out answers an object, which is not equal to true, so it counts
  // as not ready and is tried again.
  return pump_until([&] {
    return eval(
               "return document.readyState === 'complete' && typeof window.__QUILLMOOR__ === "
               "'object';") == true;
  });
}

bool Host::load(const std::string& uri) const {
  webkit_web_view_load_uri(main().view(), uri.c_str());
  pump_for(50);
  return wait_ready();
}

bool Host::snapshot(const std::string& path) const {
  struct State {
    bool done = false;
    bool ok = false;
    std::string path;
  } state{false, false, path};
  webkit_web_view_get_snapshot(
      main().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<State*>(data);
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        // A failed snapshot gives no surface and leaves `ok` false; a PNG that cannot be written
        // does the same.
        if (surface != nullptr) {
          s->ok = cairo_surface_write_to_png(surface, s->path.c_str()) == CAIRO_STATUS_SUCCESS;
          cairo_surface_destroy(surface);
        }
        s->done = true;
      },
      &state);
  return pump_until([&] { return state.done; }) && state.ok;
}

// Empty both when no box is open and when the open one has no text.
std::string message_box_text() {
  GtkMessageDialog* box = open_message_box();
  if (box == nullptr) return {};
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

bool answer_message_box(int response) {
  GtkMessageDialog* box = open_message_box();
  if (box == nullptr) return false;
  gtk_dialog_response(GTK_DIALOG(box), response);
  return true;
}

// GTK's predefined response ids are negative, so 0 cannot be mistaken for one of them.
int message_box_default_response() {
  GtkMessageDialog* box = open_message_box();
  GtkWidget* button = box != nullptr ? gtk_window_get_default_widget(GTK_WINDOW(box)) : nullptr;
  return button != nullptr ? gtk_dialog_get_response_for_widget(GTK_DIALOG(box), button) : 0;
}

void send_key_events(GdkWindow* window, guint keyval, GdkModifierType modifiers) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                    &count);
  // The hardware key that gives `keyval` on this display, as a real key press carries it.
  const auto keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : guint16{0};
  g_free(keys);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // Freeing the event drops a reference to its window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = modifiers;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    // GTK expects key events to name the device they came from, here the default seat's keyboard.
    gdk_event_set_device(event,
                         gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

bool press_key_in_message_box(guint keyval) {
  GtkMessageDialog* box = open_message_box();
  if (box == nullptr) return false;
  send_key_events(gtk_widget_get_window(GTK_WIDGET(box)), keyval);
  return true;
}

// `last_us_` is declared before `start_us_` in the class and so is set first; the copy depends on
// that order.
LoopGapMeter::LoopGapMeter() : last_us_(g_get_monotonic_time()), start_us_(last_us_) {
  source_ = g_timeout_add(10, &LoopGapMeter::tick, this);
}

double LoopGapMeter::elapsed_ms() const {
  return static_cast<double>(g_get_monotonic_time() - start_us_) / 1000.0;
}

// The timer holds a bare pointer to this object, so it must be gone before the object is.
LoopGapMeter::~LoopGapMeter() { g_source_remove(source_); }

// A gap counts only once the tick that ends it has run. Ticks at 0, 10, 350 and 360 ms leave a
// longest gap of 340 ms, ended at 350; a later gap of equal length does not replace it.
gboolean LoopGapMeter::tick(gpointer self_ptr) {
  auto* self = static_cast<LoopGapMeter*>(self_ptr);
  const long long now = g_get_monotonic_time();
  if (now - self->last_us_ > self->longest_us_) {
    self->longest_us_ = now - self->last_us_;
    self->longest_at_us_ = now;
  }
  self->last_us_ = now;
  return G_SOURCE_CONTINUE;
}

}  // namespace qm::e2e
