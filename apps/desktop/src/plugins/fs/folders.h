// The application's folders and the user's folders behind the file-system scope's roles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/environment.h"

namespace qm {

/// The folders the scope names. A folder the platform cannot name is nullopt and admits nothing.
struct ScopeFolders {
  std::optional<std::string> app_config;      ///< $XDG_CONFIG_HOME/<identifier>
  std::optional<std::string> app_data;        ///< $XDG_DATA_HOME/<identifier>
  std::optional<std::string> app_local_data;  ///< $XDG_DATA_HOME/<identifier> (no roaming split here)
  std::optional<std::string> app_cache;       ///< $XDG_CACHE_HOME/<identifier>
  std::optional<std::string> app_log;         ///< $XDG_STATE_HOME/<identifier>/logs
  std::optional<std::string> desktop;         ///< XDG_DESKTOP_DIR
  std::optional<std::string> documents;       ///< XDG_DOCUMENTS_DIR
  std::optional<std::string> downloads;       ///< XDG_DOWNLOAD_DIR
  std::optional<std::string> home;            ///< $HOME: never a scope folder, nor anything above it
};

/// Resolves every folder of the scope for the application `identifier`.
[[nodiscard]] ScopeFolders resolve_scope_folders(const EnvLookup& env, std::string_view identifier);

}  // namespace qm
