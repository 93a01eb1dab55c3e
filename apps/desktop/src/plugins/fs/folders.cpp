/*
 * Builds the scope's folder paths from the environment and the application identifier, as plain
 * text without looking at the disk for the joined parts. A base that cannot be named stays nullopt
 * through each `joined` step, so app_log, joined twice, needs no check of its own.
 */
#include "plugins/fs/folders.h"

namespace qm {
namespace {

std::optional<std::string> joined(const std::optional<std::string>& base, std::string_view part) {
  if (!base) return std::nullopt;
  return *base + "/" + std::string(part);
}

}  // namespace

ScopeFolders resolve_scope_folders(const EnvLookup& env, std::string_view identifier) {
  ScopeFolders f;
  f.app_config = joined(xdg_base_dir(env, "XDG_CONFIG_HOME", ".config"), identifier);
  f.app_data = joined(xdg_base_dir(env, "XDG_DATA_HOME", ".local/share"), identifier);
  f.app_local_data = f.app_data;
  f.app_cache = joined(xdg_base_dir(env, "XDG_CACHE_HOME", ".cache"), identifier);
  f.app_log = joined(joined(xdg_base_dir(env, "XDG_STATE_HOME", ".local/state"), identifier), "logs");
  f.desktop = xdg_user_dir(env, "DESKTOP", "Desktop");
  f.documents = xdg_user_dir(env, "DOCUMENTS", "Documents");
  f.downloads = xdg_user_dir(env, "DOWNLOAD", "Downloads");
  // A relative or empty HOME is left out.
  if (const char* home = env("HOME"); home != nullptr && home[0] == '/') f.home = home;
  return f;
}

}  // namespace qm
