// The process environment and the folders it names (XDG base and user directories).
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

/// An XDG base directory: the variable when it holds an absolute path, else $HOME + `fallback`.
[[nodiscard]] std::optional<std::string> xdg_base_dir(const EnvLookup& env, const char* variable,
                                                      std::string_view home_fallback);

/// A user directory ("DESKTOP", "DOCUMENTS", "DOWNLOAD") as xdg-user-dirs configures it in
/// $XDG_CONFIG_HOME/user-dirs.dirs, falling back to $HOME/<default_name>. A folder configured as
/// the home folder itself (how xdg-user-dirs marks a disabled folder) counts as absent.
[[nodiscard]] std::optional<std::string> xdg_user_dir(const EnvLookup& env, std::string_view name,
                                                      std::string_view default_name);

/// The package kind of the running program: "appimage" when started from an AppImage, else "unknown".
[[nodiscard]] std::string detect_bundle_type(const EnvLookup& env);

}  // namespace qm
