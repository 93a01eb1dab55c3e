/*
 * Finds XDG folders through a replaceable variable lookup and overrides a process variable for a
 * limited scope. For a user folder, the configuration folder is resolved first, then its
 * user-dirs.dirs entry is read, and the default name under the home folder fills in if that yields
 * nothing. A missing piece travels onward as nullopt instead of becoming a partial path.
 * ScopedEnvironmentValue bypasses the lookup and changes the process environment itself.
 */
#include "platform/posix/environment.h"

#include <cstdlib>
#include <fstream>

namespace qm {
namespace {

// The size check keeps the root intact: "/data//" becomes "/data", but "/" stays "/".
std::string strip_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> home_dir(const EnvLookup& env) {
  const char* home = env("HOME");
  // An empty HOME fails here too, since its first character is the terminator.
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return strip_slashes(home);
}

std::optional<std::string> joined(const std::optional<std::string>& base, std::string_view part) {
  if (!base) return std::nullopt;
  return *base + "/" + std::string(part);
}

/// Reads one `XDG_<NAME>_DIR="..."` value; only "$HOME/..." and absolute forms are valid.
std::optional<std::string> read_user_dirs_file(const std::string& file, std::string_view name,
                                               const std::optional<std::string>& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  // The loop runs to the end of the file, so the last valid entry wins, as it would if a shell
  // sourced the file.
  std::optional<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (!l.starts_with(key)) continue;
    l.remove_prefix(key.size());
    if (l.size() < 2 || l.front() != '"') continue;
    const auto close = l.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string_view value = l.substr(1, close - 1);
    if (value.starts_with("$HOME")) {
      if (!home) continue;
      std::string_view rest = value.substr(5);
      // Rejects longer variable names such as "$HOMEWORK/x"; "$HOME" alone passes and yields the
      // home folder.
      if (!rest.empty() && rest.front() != '/') continue;
      found = *home + std::string(rest);
    } else if (value.starts_with("/")) {
      found = std::string(value);
    }
  }
  return found;
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

std::optional<std::string> xdg_base_dir(const EnvLookup& env, const char* variable,
                                        std::string_view home_fallback) {
  // A relative value is invalid by the base-directory rules and is ignored.
  if (const char* v = env(variable); v != nullptr && v[0] == '/') return strip_slashes(v);
  return joined(home_dir(env), home_fallback);
}

std::optional<std::string> xdg_user_dir(const EnvLookup& env, std::string_view name,
                                        std::string_view default_name) {
  const auto home = home_dir(env);
  const auto config = xdg_base_dir(env, "XDG_CONFIG_HOME", ".config");
  std::optional<std::string> dir;
  if (config) dir = read_user_dirs_file(*config + "/user-dirs.dirs", name, home);
  if (!dir) dir = joined(home, default_name);
  if (!dir) return std::nullopt;
  // Stripping comes before the comparison so that "$HOME/" is also recognised as the home folder.
  std::string clean = strip_slashes(*dir);
  // Admitting the home folder's children would open every dot-file to the page.
  if (home && clean == *home) return std::nullopt;
  if (clean == "/") return std::nullopt;
  return clean;
}

std::string detect_bundle_type(const EnvLookup& env) {
  const char* appimage = env("APPIMAGE");
  return appimage != nullptr && appimage[0] == '/' ? "appimage" : "unknown";
}

ScopedEnvironmentValue::ScopedEnvironmentValue(const char* name, const char* value) : name_(name) {
  // Copied before setenv, which may invalidate the pointer from getenv. An empty old value is
  // still stored, so the destructor restores it instead of unsetting the variable.
  if (const char* old = std::getenv(name)) previous_ = old;
  ::setenv(name, value, 1);
}

ScopedEnvironmentValue::~ScopedEnvironmentValue() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace qm
