// Folder picks for the page's file inputs. WebKit lists a chosen folder for an input marked
// `webkitdirectory` (every file below it, paths beginning with the folder's name), but its chooser
// request carries no flag saying a folder is wanted, so the bridge world's script tells the host
// which kind of pick a click on a file input starts. The sandboxed web process cannot list the
// user's folders: the picked folder is copied, on a worker, into a mirror that alone is opened to
// the sandbox, and removed again once the page says it has read the files.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "platform/gtk/web_context.h"

namespace qm::gtk {

/// Name of the message handler, in the bridge world, that hears which kind of pick comes next
/// ("folder", "files") and when the page has read a picked folder ("read").
inline constexpr const char* kFilePickHandler = "quillmoor_file_pick";

/// The page event that precedes every folder pick's answer; its detail is JSON text:
/// {"skipped": n} before the files arrive, or {"refused": reason} when none will.
inline constexpr const char* kFolderPickEvent = "quillmoor:folder-pick";

/// Where picked folders are copied: below the profile's cache folder.
[[nodiscard]] std::filesystem::path folder_pick_mirror(const ProfileFolders& folders);

/// Empties the mirror (copies of earlier runs) and opens it read-only to the web process's
/// sandbox; call before the first web process starts.
void prepare_folder_pick_mirror(WebKitWebContext* context, const std::filesystem::path& mirror);

/// Shows GTK's folder chooser for the view's folder inputs; file inputs keep WebKit's own chooser.
void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view,
                         std::filesystem::path mirror);

}  // namespace qm::gtk
