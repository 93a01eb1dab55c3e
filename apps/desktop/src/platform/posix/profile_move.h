// The web view's profile moved out of the folder the page's file commands reach.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace qm {

/// What the web view keeps in its data folder: the page's IndexedDB, local storage and the rest.
inline constexpr std::string_view kWebProfileEntries[] = {
    "storage",       "databases",         "indexeddb", "localstorage",
    "mediakeys",     "deviceidhashsalts", "itp",       "resourceloadstatistics",
    "serviceworkers"};

/// Renames one entry; the system's rename, or a test's.
using RenameEntry =
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

/// The system's rename(2), as an error code.
[[nodiscard]] std::error_code rename_entry(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

/// How a move goes; the defaults are the real ones.
struct ProfileMoveSteps {
  std::span<const std::string_view> entries = kWebProfileEntries;
  RenameEntry rename = rename_entry;
  /// The day (YYYY-MM-DD) in the name of a retired profile; today when empty.
  std::string today;
};

/// Where the profile is read from, and a line for the user when it could not be moved.
struct ProfileMove {
  std::string folder;
  std::string notice;  ///< empty when nothing went wrong
};

/// Moves the entries of `steps.entries` found in `old_folder` into `new_folder`, all or nothing: they
/// go into a staging folder beside `new_folder` that is renamed into place only once every entry is
/// in it; on any failure what was moved goes back, the old folder stays in use and `notice` says why.
/// A move that a crash interrupted is put back first. When `new_folder` holds a profile already it
/// stays in use, and a profile an older build left in `old_folder` is moved beside `old_folder`
/// under a dated name, out of the page's reach. The page's own files in `old_folder` stay.
[[nodiscard]] ProfileMove move_web_profile(const std::filesystem::path& old_folder,
                                           const std::filesystem::path& new_folder,
                                           const ProfileMoveSteps& steps = {});

}  // namespace qm
