// The folders the web view needs before its first process starts. The web process runs in a
// sandbox that refuses to start when a folder handed to it does not exist, so each one is made or
// found unusable here, first, with a stat or a mkdir per level.
#pragma once

#include <filesystem>
#include <string>

#include "core/command/result.h"

namespace qm {

/// Makes `folder` and its missing parents (owner-only), or finds it there; fails with the reason
/// when it cannot be made or is no folder the program may write into.
[[nodiscard]] Result<void> make_usable_folder(const std::filesystem::path& folder);

/// Where the web view keeps what it keeps, as far as it can be had.
struct StartFolders {
  std::string data;   ///< the web profile: the page's database and local storage
  std::string cache;  ///< the web view's caches
  /// A private temporary folder in place of the user's cache folder, which is unusable: `cache`
  /// lies in it, and so must every cache the web view's sandbox is given. Empty normally.
  std::string temporary_cache_home;
  /// The same for a configuration folder that is no folder (the sandbox binds parts of it too).
  std::string temporary_config_home;
  std::string pick_mirror;    ///< where picked folders are copied; empty when picks are refused
  std::string picks_refused;  ///< why folders cannot be picked, when they cannot
  std::string notice;         ///< a line for the user from moving an older profile, or empty
};

/// Moves a profile an older build left in `former_data` to `data` (see `move_web_profile`), makes
/// the folders and says what can be used. Only the data folder is needed: without it the notes
/// would be kept nowhere, and the failure names the folder and the reason. An unusable cache gives
/// a private temporary cache folder and no folder picks (their copies live in the cache).
[[nodiscard]] Result<StartFolders> prepare_start_folders(const std::filesystem::path& former_data,
                                                         const std::filesystem::path& data,
                                                         const std::filesystem::path& cache,
                                                         const std::filesystem::path& config_home);

}  // namespace qm
