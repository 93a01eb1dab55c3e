// This platform's folders behind the file-system scope's roles (XDG base and user directories).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// Reads an environment variable; nullptr when unset. Replaceable so tests need not touch the process.
using EnvLookup = std::function<const char*(const char*)>;

/// The process environment.
[[nodiscard]] EnvLookup process_environment();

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
};

/// An XDG base directory: the variable when it holds an absolute path, else $HOME + `fallback`.
[[nodiscard]] std::optional<std::string> xdg_base_dir(const EnvLookup& env, const char* variable,
                                                      std::string_view home_fallback);

/// A user directory ("DESKTOP", "DOCUMENTS", "DOWNLOAD") as xdg-user-dirs configures it in
/// $XDG_CONFIG_HOME/user-dirs.dirs, falling back to $HOME/<default_name>. A folder configured as
/// the home folder itself (how xdg-user-dirs marks a disabled folder) counts as absent.
[[nodiscard]] std::optional<std::string> xdg_user_dir(const EnvLookup& env, std::string_view name,
                                                      std::string_view default_name);

/// Resolves every folder of the scope for the application `identifier`.
[[nodiscard]] ScopeFolders resolve_scope_folders(const EnvLookup& env, std::string_view identifier);

}  // namespace qm
