// Folder picks for the page's file inputs. WebKit lists a chosen folder for an input marked
// `webkitdirectory` (every file below it, paths beginning with the folder's name), but its chooser
// request carries no flag saying a folder is wanted, so the bridge world's script tells the host
// which kind of pick a click on a file input starts. The sandboxed web process cannot list the
// user's folders: the picked folder is copied, on a worker, into a mirror that alone is opened to
// the sandbox, and removed again once the page says it has read the files.
//
// A pick belongs to the document that asked for it: one runs at a time, a second request while it
// runs is told so at once (and answered with the running pick's files), and a pick whose document
// went away (a reload, a closed window) is stopped and its copy removed.
#pragma once

#include <webkit2/webkit2.h>

#include <mutex>
#include <string>

#include "platform/posix/start_folders.h"

namespace qm::gtk {

/// Name of the message handler, in the bridge world, that hears which kind of pick comes next
/// ("folder", "files") and when the page has read a picked folder ("read").
inline constexpr const char* kFilePickHandler = "quillmoor_file_pick";

/// The page event that tells how a folder pick goes; its detail is JSON text, one of
/// {"copying": files so far}, {"busy": reason} (another pick is running), {"refused": reason}, or,
/// just before the files arrive, {"copied": n, "skipped": n, "links": [...], "renamed":
/// [{"from", "to"}], "tooDeep": [...]}; with "copied" 0 no files arrive.
inline constexpr const char* kFolderPickEvent = "quillmoor:folder-pick";

/// Empties the mirror of `folders` (copies of earlier runs) and opens it read-only to the web
/// process's sandbox, or keeps why folders cannot be picked; call before the first web process.
void prepare_folder_picks(WebKitWebContext* context, const StartFolders& folders);

/// Shows GTK's folder chooser for the view's folder inputs; file inputs keep WebKit's own chooser.
void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view);

/// Holds back every copy into the mirror, and its clearing, until released.
[[nodiscard]] std::unique_lock<std::mutex> hold_folder_copies();

}  // namespace qm::gtk
