// The web view's profile moved out of the folder the page's file commands reach.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qm {

/// What the web view keeps in its data folder: the page's IndexedDB, local storage and the rest.
inline constexpr std::string_view kWebProfileEntries[] = {
    "storage",       "databases",         "indexeddb", "localstorage",
    "mediakeys",     "deviceidhashsalts", "itp",       "resourceloadstatistics",
    "serviceworkers"};

/// Moves each of `entries` found in `old_folder` into `new_folder` (made when missing), once: an entry
/// already in `new_folder` is never replaced. Answers the folder the profile is to be read from:
/// `new_folder`, or `old_folder` when a move failed, so nothing the user wrote goes missing.
/// Everything else in `old_folder` (the page's own files) stays where it is.
[[nodiscard]] std::string move_web_profile(const std::string& old_folder, const std::string& new_folder,
                                           std::span<const std::string_view> entries = kWebProfileEntries);

}  // namespace qm
