/*
 * Answers the page's path commands, nearly all by working on the text alone; `resolve` also asks
 * the system for the working directory, and `resolve_directory` goes through the environment and
 * the folder table. The setup hook stores the manifest's identifier in a string shared with
 * `resolve_directory`, so setup has to run before that command is used. Failures leave the
 * handlers as exceptions, which is why the commands are wrapped in `answering`.
 */
#include "plugins/path/path_plugin.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "core/command/arguments.h"
#include "core/manifest/manifest.h"
#include "plugins/path/base_directories.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keeps at least one character, so "/a//" becomes "/a" and "//" becomes "/" rather than an empty
// text.
std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string current_directory() {
  char buffer[PATH_MAX] = {};
  // This fails when, for example, the working directory has been deleted or its path does not fit
  // the buffer.
  if (::getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("unknown path");
  return buffer;
}

std::string base_name(const std::string& path) {
  const std::string p = strip_trailing_slashes(path);
  if (p == "/") return "";
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Slashes are stripped twice, at the end and before the last name: "/a//b/" becomes "/a//b", is
// cut to "/a/", then gives "/a". A bare name such as "a" gives "." and "/a" gives "/".
std::string dir_name(const std::string& path) {
  const std::string p = strip_trailing_slashes(path);
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return strip_trailing_slashes(p.substr(0, slash));
}

// Only the last dot counts: "a.tar.gz" gives "gz", while "name." gives "".
std::string ext_name(const std::string& path) {
  const std::string name = base_name(path);
  const auto dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
  return name.substr(dot + 1);
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  std::string normal = fs::path(path).lexically_normal().string();
  if (normal.empty()) return ".";
  return normal;
}

Plugin make_path_plugin(const EnvLookup& env) {
  // Held by shared pointer because both handlers outlive this function and must see the same
  // string: setup writes it, `resolve_directory` reads it.
  auto identifier = std::make_shared<std::string>();
  Plugin plugin("path");
  plugin.on_setup([identifier](const AppManifest& manifest) { *identifier = manifest.identifier; });
  plugin.sync_command("resolve_directory", answering([env, identifier](const json& args) -> json {
                        const auto found =
                            resolve_base_directory(text_arg(args, "directory"), env, *identifier);
                        if (!found.is_ok()) throw std::runtime_error(found.error_message());
                        const auto below = optional_text_arg(args, "path");
                        // With nothing to append, the folder is returned as resolved, without
                        // normalising.
                        if (!below || below->empty()) return found.value();
                        return normalize_path(found.value() + "/" + *below);
                      }));
  plugin.sync_command("resolve", answering([](const json& args) -> json {
                        std::string out = current_directory();
                        for (const auto& part : text_list_arg(args, "paths")) {
                          if (part.empty()) continue;
                          // An absolute part discards all that came before it: from "/w", the
                          // parts "a", "/b", "c" give "/b/c".
                          out = part.front() == '/' ? part : out + "/" + part;
                        }
                        // `normalize_path` keeps a trailing slash, so it is removed here.
                        return strip_trailing_slashes(normalize_path(out));
                      }));
  plugin.sync_command("normalize", answering([](const json& args) -> json {
                        return normalize_path(text_arg(args, "path"));
                      }));
  plugin.sync_command("join", answering([](const json& args) -> json {
                        std::string out;
                        for (const auto& part : text_list_arg(args, "paths")) {
                          if (part.empty()) continue;
                          // Unlike `resolve`, an absolute part does not start over: "/a" and "/b"
                          // make "/a//b", which normalises to "/a/b". If all parts are empty, the
                          // answer is ".".
                          out += out.empty() ? part : "/" + part;
                        }
                        return normalize_path(out);
                      }));
  plugin.sync_command("dirname",
                      answering([](const json& args) -> json { return dir_name(text_arg(args, "path")); }));
  plugin.sync_command("extname",
                      answering([](const json& args) -> json { return ext_name(text_arg(args, "path")); }));
  plugin.sync_command("basename", answering([](const json& args) -> json {
                        std::string name = base_name(text_arg(args, "path"));
                        const auto ext = optional_text_arg(args, "ext");
                        // The suffix is matched as plain text, dot included: "a.txt" loses ".txt"
                        // to give "a", but with "txt" it gives "a.". A name equal to the suffix
                        // stays whole, so the result never becomes empty here.
                        if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext))
                          name.resize(name.size() - ext->size());
                        return name;
                      }));
  plugin.sync_command("is_absolute", answering([](const json& args) -> json {
                        return text_arg(args, "path").starts_with('/');
                      }));
  return plugin;
}

}  // namespace qm
