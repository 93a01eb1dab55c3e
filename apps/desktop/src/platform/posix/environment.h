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

/// Gives a process environment variable a value for its lifetime, then puts back what was there
/// (the old value, or none). Only for start-up, before other threads read the environment.
class ScopedEnvironmentValue {
 public:
  ScopedEnvironmentValue(const char* name, const char* value);
  ~ScopedEnvironmentValue();
  ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
  ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

/// The package kind of the running program: "appimage" when started from an AppImage, else "unknown".
[[nodiscard]] std::string detect_bundle_type(const EnvLookup& env);

}  // namespace qm
