#include "platform/gtk/folder_pick.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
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

constexpr const char* kMirrorKey = "qm-folder-pick-mirror";
constexpr const char* kRefusedKey = "qm-folder-pick-refused";

/// How often the page hears the count of files copied so far: often enough to look alive.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

constexpr const char* kBusy = "A folder is already being copied; its notes come in once the copy is done.";

// One copy or clean-up of the mirror at a time: a second pick must not empty the mirror under the
// copy of the first.
std::mutex& mirror_lock() {
  static std::mutex lock;
  return lock;
}

using HeldRequest = GObjectPtr<WebKitFileChooserRequest>;

// One pick, from its chooser to its answer. The requests are the page's asks waiting for it (the
// web view drops an earlier one when the page asks again: the newest gets the files).
struct PickJob {
  std::uint64_t document = 0;
  std::atomic<bool> stop{false};
  std::vector<HeldRequest> requests;  // UI thread only
};

// The picks of one view; UI thread only.
struct PickState {
  fs::path mirror;      // empty: folders cannot be picked
  std::string refused;  // why, then
  bool next_is_folder = false;
  std::uint64_t document = 0;  // counts the view's documents
  std::shared_ptr<PickJob> job;
  WebKitWebView* view = nullptr;  // null once the view is destroyed
};

struct Picked {
  fs::path copy;
  FolderCopy contents;
};

void empty_mirror(const fs::path& mirror) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(mirror, error)) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

void remove_copy_later(const fs::path& copy) {
  WorkerPool::shared().submit([folder = copy.parent_path()] {
    const std::lock_guard hold(mirror_lock());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
}

// Runs on a worker: the window keeps drawing while a big folder is listed and copied.
Result<Picked> copy_for_page(const fs::path& picked, const fs::path& mirror, const FolderCopyWatch& watch) {
  const std::lock_guard hold(mirror_lock());
  if (watch.stop->load()) return fail(kFolderCopyStopped);
  // Copies the page has not said it read are of earlier picks, which the page has left behind.
  empty_mirror(mirror);
  const auto source = resolve_picked_folder(picked);
  if (!source.is_ok()) return fail(source.error_message());
  // Named as picked (a link's name, not its target's): the page sees the folder the user chose.
  const fs::path name = picked.filename().empty() ? source.value().filename() : picked.filename();
  const fs::path target = mirror / std::to_string(g_get_real_time()) / name;
  auto copy = copy_folder(source.value(), target, {}, watch);
  if (!copy.is_ok()) {
    std::error_code ignored;
    fs::remove_all(target.parent_path(), ignored);
    return fail(copy.error_message());
  }
  return Picked{target, std::move(copy).value()};
}

void tell_page(PickState& state, const nlohmann::json& detail, std::function<void()> then) {
  if (state.view == nullptr) {
    then();
    return;
  }
  const std::string text = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string script = std::string("document.dispatchEvent(new CustomEvent('") + kFolderPickEvent +
                             "', { detail: " + nlohmann::json(text).dump() + " }));";
  run_page_script(state.view, script, std::move(then));
}

void cancel_all(const std::vector<HeldRequest>& requests) {
  for (const auto& request : requests) webkit_file_chooser_request_cancel(request.get());
}

nlohmann::json contents_detail(const FolderCopy& copy) {
  nlohmann::json renamed = nlohmann::json::array();
  for (const auto& entry : copy.renamed) renamed.push_back({{"from", entry.from}, {"to", entry.to}});
  return {{"copied", copy.copied},
          {"skipped", copy.skipped},
          {"links", copy.links},
          {"renamed", std::move(renamed)},
          {"tooDeep", copy.too_deep}};
}

// Tells the page how the pick went, then answers its request: the page hears the outcome before
// its input changes.
void answer(const std::shared_ptr<PickState>& state, const std::shared_ptr<PickJob>& job,
            const Result<Picked>& picked) {
  auto requests = std::make_shared<std::vector<HeldRequest>>(std::move(job->requests));
  if (!picked.is_ok()) {
    std::cerr << "quillmoor: the picked folder is not handed to the page: " << picked.error_message() << "\n";
    tell_page(*state, {{"refused", picked.error_message()}}, [requests] { cancel_all(*requests); });
    return;
  }
  const Picked& done = picked.value();
  if (done.contents.copied == 0) {
    // Nothing for the page to read: the outcome is all it gets.
    remove_copy_later(done.copy);
    tell_page(*state, contents_detail(done.contents), [requests] { cancel_all(*requests); });
    return;
  }
  tell_page(*state, contents_detail(done.contents), [requests, path = done.copy.string()] {
    const gchar* files[] = {path.c_str(), nullptr};
    webkit_file_chooser_request_select_files(requests->back().get(), files);
    requests->pop_back();
    cancel_all(*requests);
  });
}

void start_copy(const std::shared_ptr<PickState>& state, const std::shared_ptr<PickJob>& job,
                fs::path picked) {
  tell_page(*state, {{"copying", 0}}, [] {});
  // GObjects stay on the UI thread; the worker sees only paths and the job's stop flag.
  WorkerPool::shared().submit([state, job, picked = std::move(picked), mirror = state->mirror] {
    auto last = std::chrono::steady_clock::now();
    FolderCopyWatch watch;
    watch.stop = &job->stop;
    watch.progress = [&](std::size_t copied) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < kProgressEvery) return;
      last = now;
      invoke_on_main_thread([state, job, copied] {
        if (state->job == job) tell_page(*state, {{"copying", copied}}, [] {});
      });
    };
    auto copy = std::make_shared<Result<Picked>>(copy_for_page(picked, mirror, watch));
    invoke_on_main_thread([state, job, copy] {
      if (state->job != job) {
        // The document that asked went away: nobody reads this copy.
        if (copy->is_ok()) remove_copy_later(copy->value().copy);
        return;
      }
      state->job = nullptr;
      answer(state, job, *copy);
    });
  });
}

// This API level hands plain script messages over as a JavaScript result, not a bare value.
void on_pick_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto& state = *static_cast<std::shared_ptr<PickState>*>(data);
  GCharPtr kind(jsc_value_to_string(webkit_javascript_result_get_js_value(message)));
  const std::string text = kind ? kind.get() : "";
  if (text == "read") {
    if (state->mirror.empty()) return;
    WorkerPool::shared().submit([mirror = state->mirror] {
      const std::lock_guard hold(mirror_lock());
      empty_mirror(mirror);
    });
    return;
  }
  if (text == "folder" && state->job) {
    // The web view opens no second chooser while one is answered: the ask is told at once.
    tell_page(*state, {{"busy", kBusy}}, [] {});
    return;
  }
  state->next_is_folder = text == "folder";
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& state = *static_cast<std::shared_ptr<PickState>*>(data);
  // A new document: the pick of the one before is abandoned, and its requests went with it.
  ++state->document;
  state->next_is_folder = false;
  if (state->job) {
    state->job->stop = true;
    state->job->requests.clear();
    state->job = nullptr;
  }
}

// A closed window: its pick stops, and answers still on their way find no view.
void on_view_destroyed(GtkWidget*, gpointer data) {
  auto& state = *static_cast<std::shared_ptr<PickState>*>(data);
  state->view = nullptr;
  if (state->job) state->job->stop = true;
  state->job = nullptr;
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  const std::shared_ptr<PickState> state = *static_cast<std::shared_ptr<PickState>*>(data);
  // A hint is good for the one chooser its click opens.
  if (!std::exchange(state->next_is_folder, false)) return FALSE;
  auto held = HeldRequest::retain(request);
  if (!state->refused.empty()) {
    auto refused = std::make_shared<HeldRequest>(std::move(held));
    tell_page(*state, {{"refused", state->refused}},
              [refused] { webkit_file_chooser_request_cancel(refused->get()); });
    return TRUE;
  }
  if (state->job) {
    // The running pick answers this ask too: the web view has let go of the one before.
    state->job->requests.push_back(std::move(held));
    tell_page(*state, {{"busy", kBusy}}, [] {});
    return TRUE;
  }
  auto job = std::make_shared<PickJob>();
  job->document = state->document;
  job->requests.push_back(std::move(held));
  state->job = job;
  FileDialog dialog;
  dialog.target = FileDialogTarget::Folders;
  dialog.title = "Select Folder";
  dialog.can_create_directories = false;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  show_file_chooser(parent, dialog, [state, job](std::optional<std::vector<std::string>> paths) {
    if (state->job != job) return;  // the page went away meanwhile
    if (!paths || paths->empty()) {
      state->job = nullptr;
      cancel_all(job->requests);
      return;
    }
    start_copy(state, job, fs::path(paths->front()));
  });
  return TRUE;
}

}  // namespace

void prepare_folder_picks(WebKitWebContext* context, const StartFolders& folders) {
  if (folders.pick_mirror.empty()) {
    g_object_set_data_full(G_OBJECT(context), kRefusedKey, g_strdup(folders.picks_refused.c_str()), g_free);
    return;
  }
  const fs::path mirror = folders.pick_mirror;
  std::error_code ignored;  // a mirror that cannot be emptied only keeps old copies
  empty_mirror(mirror);
  // Only a folder that is there may go to the sandbox: it refuses to start over one that is not.
  if (!fs::is_directory(fs::symlink_status(mirror, ignored))) {
    g_object_set_data_full(
        G_OBJECT(context), kRefusedKey,
        g_strdup(("Folders cannot be imported: " + mirror.string() + " is not a folder.").c_str()), g_free);
    return;
  }
  webkit_web_context_add_path_to_sandbox(context, mirror.c_str(), TRUE);
  g_object_set_data_full(G_OBJECT(context), kMirrorKey, g_strdup(mirror.c_str()), g_free);
}

void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view) {
  WebKitWebContext* context = webkit_web_view_get_context(view);
  auto state = std::make_shared<PickState>();
  if (const auto* mirror = static_cast<const char*>(g_object_get_data(G_OBJECT(context), kMirrorKey))) {
    state->mirror = mirror;
  } else {
    const auto* refused = static_cast<const char*>(g_object_get_data(G_OBJECT(context), kRefusedKey));
    state->refused = refused != nullptr ? refused : "Folders cannot be imported here.";
  }
  state->view = view;
  // Owned by the manager, which the view keeps alive: every signal finds it while it can fire.
  auto owned = std::make_unique<std::shared_ptr<PickState>>(std::move(state));
  auto* shared = owned.get();
  g_object_set_data_full(G_OBJECT(manager), "quillmoor-folder-pick", give_to_glib(std::move(owned)),
                         release_given<std::shared_ptr<PickState>>);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kFilePickHandler,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kFilePickHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_pick_message), shared);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), shared);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), shared);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), shared);
}

std::unique_lock<std::mutex> hold_folder_copies() { return std::unique_lock(mirror_lock()); }

}  // namespace qm::gtk
