// Folder picks for the page's file inputs. WebKit lists a chosen folder for an input marked
// `webkitdirectory` (every file below it, paths beginning with the folder's name), but its chooser
// request carries no flag saying a folder is wanted, so the bridge world's script tells the host
// which kind of pick a click on a file input starts. The sandboxed web process cannot list the
// user's folders: the picked folder is copied into a mirror that alone is opened to the sandbox.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/gtk/web_context.h"

namespace qm::gtk {

/// Name of the message handler, in the bridge world, that hears which kind of pick comes next.
inline constexpr const char* kFilePickHandler = "quillmoor_file_pick";

/// A copied folder stays within these: a pick of, say, the whole home folder is refused.
inline constexpr std::size_t kMirrorMaxFiles = 50'000;
inline constexpr std::uintmax_t kMirrorMaxBytes = 1ULL << 30;

/// Where picked folders are copied: below the profile's cache folder.
[[nodiscard]] std::filesystem::path folder_pick_mirror(const ProfileFolders& folders);

/// Empties the mirror (copies of earlier runs) and opens it read-only to the web process's
/// sandbox; call before the first web process starts.
void prepare_folder_pick_mirror(WebKitWebContext* context, const std::filesystem::path& mirror);

/// Copies the regular files below `picked` (not hidden ones, no symbolic links followed) into a
/// fresh folder of the mirror named like `picked`, after removing earlier copies. Gives the copy,
/// or nullopt when the folder is over the limits or cannot be copied.
[[nodiscard]] std::optional<std::filesystem::path> mirror_picked_folder(const std::filesystem::path& picked,
                                                                        const std::filesystem::path& mirror);

/// Shows GTK's folder chooser for the view's folder inputs; file inputs keep WebKit's own chooser.
void enable_folder_picks(WebKitUserContentManager* manager, WebKitWebView* view,
                         std::filesystem::path mirror);

}  // namespace qm::gtk
