/*
 * Resolves a folder name in two steps: the name is checked against a fixed table, then a chain of
 * comparisons picks the environment variable, XDG folder or application folder behind it. The
 * steps fail differently: a name outside the table is an unknown directory, while a listed one for
 * which the environment yields nothing is an unknown path. Nothing is kept between calls, so every
 * call consults the environment lookup again.
 */
#include "plugins/path/base_directories.h"

#include <array>
#include <optional>

namespace qm {
namespace {

using namespace std::string_view_literals;

// A name needs an entry here and a branch in `folder`: without the entry it is refused as unknown,
// without the branch it ends as "unknown path". "resource" has no branch because it is answered
// before `folder` runs.
constexpr std::array kNames = {"audio"sv,    "cache"sv,    "config"sv,    "data"sv,       "localData"sv,
                               "document"sv, "download"sv, "picture"sv,   "public"sv,     "video"sv,
                               "resource"sv, "temp"sv,     "appConfig"sv, "appData"sv,    "appLocalData"sv,
                               "appCache"sv, "appLog"sv,   "desktop"sv,   "executable"sv, "font"sv,
                               "home"sv,     "runtime"sv,  "template"sv};

std::optional<std::string> absolute_env(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  // A relative value counts as unset, so TMPDIR=tmp gives "/tmp". Trailing slashes are cut below
  // so callers can append "/name", but a lone "/" stays.
  if (v == nullptr || v[0] != '/') return std::nullopt;
  std::string s(v);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::optional<std::string> folder(std::string_view name, const EnvLookup& env, std::string_view identifier) {
  // A lambda, so the application's folders are worked out only for the five names that need them.
  const auto app = [&] { return resolve_scope_folders(env, identifier); };
  if (name == "audio") return xdg_user_dir(env, "MUSIC", "Music");
  if (name == "cache") return xdg_base_dir(env, "XDG_CACHE_HOME", ".cache");
  if (name == "config") return xdg_base_dir(env, "XDG_CONFIG_HOME", ".config");
  if (name == "data" || name == "localData") return xdg_base_dir(env, "XDG_DATA_HOME", ".local/share");
  if (name == "document") return xdg_user_dir(env, "DOCUMENTS", "Documents");
  if (name == "download") return xdg_user_dir(env, "DOWNLOAD", "Downloads");
  if (name == "picture") return xdg_user_dir(env, "PICTURES", "Pictures");
  if (name == "public") return xdg_user_dir(env, "PUBLICSHARE", "Public");
  if (name == "video") return xdg_user_dir(env, "VIDEOS", "Videos");
  if (name == "template") return xdg_user_dir(env, "TEMPLATES", "Templates");
  if (name == "desktop") return xdg_user_dir(env, "DESKTOP", "Desktop");
  if (name == "temp") return absolute_env(env, "TMPDIR").value_or("/tmp");
  if (name == "appConfig") return app().app_config;
  if (name == "appData") return app().app_data;
  if (name == "appLocalData") return app().app_local_data;
  if (name == "appCache") return app().app_cache;
  if (name == "appLog") return app().app_log;
  if (name == "executable") return xdg_base_dir(env, "XDG_BIN_HOME", ".local/bin");
  if (name == "font") {
    const auto data = xdg_base_dir(env, "XDG_DATA_HOME", ".local/share");
    // Without a data folder there is no font folder either; with "/d" as data folder the answer is
    // "/d/fonts".
    return data ? std::optional(*data + "/fonts") : std::nullopt;
  }
  if (name == "home") return absolute_env(env, "HOME");
  if (name == "runtime") return absolute_env(env, "XDG_RUNTIME_DIR");
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> base_directory_names() { return kNames; }

Result<std::string> resolve_base_directory(std::string_view name, const EnvLookup& env,
                                           std::string_view identifier) {
  bool known = false;
  for (auto n : kNames) known = known || n == name;
  if (!known) return fail("unknown directory " + std::string(name));
  // Everything the page needs is compiled into the program: there is no folder of resources.
  if (name == "resource")
    return fail("the resource folder is not supported on Linux: the program carries its files inside it");
  auto found = folder(name, env, identifier);
  if (!found) return fail("unknown path");
  return std::move(*found);
}

}  // namespace qm
