/*
 * Decides whether a file path lies in the folders that the configuration opens to a plug-in.
 * Patterns are parsed into allow and deny entries, each a folder role with a depth. For a check,
 * the path and the folder of each entry tried are resolved through their links by the same
 * function and then compared as text. The caller gets back the resolved path or a refusal. The
 * answer reflects the file system at the moment of the check, since nothing is cached.
 */
#include "core/path_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace qm {
namespace {

// Linux's own limit on links followed while resolving one path.
constexpr int kMaxLinkHops = 40;

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives an empty list.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out;
}

/// Applies `component` to the resolved prefix `out`.
void push_component(std::vector<std::string>& out, const std::string& component) {
  if (component == ".") return;
  if (component == "..") {
    // At the root ".." has nothing to remove and is ignored, as the system does.
    if (!out.empty()) out.pop_back();
    return;
  }
  out.push_back(component);
}

// True only strictly below `folder`, never for the folder itself. The character after the prefix
// must be a slash, or "/data/app2" would count as inside "/data/app". The root already ends in its
// slash and needs no such test.
bool is_within(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder == "/" || path[folder.size()] == '/');
}

bool is_child(std::string_view path, std::string_view folder) {
  if (!is_within(path, folder)) return false;
  // Skips the folder and its slash, which for the root are one character. For "/a/b/c" in "/a" the
  // rest is "b/c", and its slash shows that it is no direct child.
  const std::string_view rest = path.substr(folder == "/" ? 1 : folder.size() + 1);
  return rest.find('/') == std::string_view::npos;
}

}  // namespace

std::optional<ScopeEntry> parse_scope_pattern(std::string_view pattern) {
  static constexpr std::pair<std::string_view, FolderRole> kRoles[] = {
      {"$APPCONFIG", FolderRole::AppConfig},
      {"$APPDATA", FolderRole::AppData},
      {"$APPLOCALDATA", FolderRole::AppLocalData},
      {"$APPCACHE", FolderRole::AppCache},
      {"$APPLOG", FolderRole::AppLog},
      {"$DESKTOP", FolderRole::Desktop},
      {"$DOCUMENT", FolderRole::Documents},
      {"$DOWNLOAD", FolderRole::Downloads},
  };
  // No role name is the start of another, so the order of the table does not matter. A name
  // followed by other text, such as "$APPDATA/x", matches no form and ends as nullopt.
  for (const auto& [name, role] : kRoles) {
    if (!pattern.starts_with(name)) continue;
    const std::string_view rest = pattern.substr(name.size());
    if (rest.empty()) return ScopeEntry{role, PathMatch::Folder};
    if (rest == "/*") return ScopeEntry{role, PathMatch::Children};
    if (rest == "/**") return ScopeEntry{role, PathMatch::Descendants};
  }
  return std::nullopt;
}

ScopeEntries scope_entries_from_capabilities(const nlohmann::json& capabilities, std::string_view plugin) {
  ScopeEntries out;
  if (!capabilities.is_array())
    throw std::runtime_error("invalid permission set: expected a list of permission sets");
  for (const auto& set : capabilities) {
    const auto scopes = set.find("scopes");
    if (scopes == set.end()) continue;
    const auto mine = scopes->find(std::string(plugin));
    if (mine == scopes->end()) continue;
    // `list` points into `out`, so one loop body fills both lists. Entries from every permission
    // set are added together, and a deny in one set also holds against an allow in another.
    for (auto [key, list] : {std::pair{"allow", &out.allow}, std::pair{"deny", &out.deny}}) {
      const auto patterns = mine->find(key);
      if (patterns == mine->end()) continue;
      if (!patterns->is_array())
        throw std::runtime_error("invalid permission set: scope lists must be arrays");
      for (const auto& p : *patterns) {
        const auto entry =
            p.is_string() ? parse_scope_pattern(p.get_ref<const std::string&>()) : std::nullopt;
        // An unknown pattern is an error and is not skipped: leaving out a deny entry without
        // notice would open more than the configuration says.
        if (!entry) throw std::runtime_error("invalid permission set: unknown path pattern " + p.dump());
        list->push_back(*entry);
      }
    }
  }
  return out;
}

// Works on the text alone and follows no links, so the result can differ from that of
// `resolve_path` where a link comes before "..". "/a/./b/../c" gives "/a/c".
std::optional<std::string> normalize_absolute_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string> out;
  for (const auto& c : split(path)) push_component(out, c);
  return join(out);
}

std::optional<std::string> resolve_path(std::string_view path, FinalLink final_link) {
  // A NUL is refused because the system calls below take C strings and would see only the part
  // before it.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  // Components still to visit, in reverse so that a link's target can be pushed in front.
  std::vector<std::string> pending = split(path);
  std::reverse(pending.begin(), pending.end());
  std::vector<std::string> done;
  bool missing = false;  // below a missing component nothing can be a link
  int hops = 0;
  while (!pending.empty()) {
    std::string c = std::move(pending.back());
    pending.pop_back();
    if (c == "." || c == "..") {
      // ".." is taken lexically against the resolved prefix, so it never climbs out through a link.
      push_component(done, c);
      continue;
    }
    done.push_back(c);
    if (missing) continue;
    // With `Keep` the last component is taken by name and not looked at, so a link there stands
    // for itself and not for its target.
    if (pending.empty() && final_link == FinalLink::Keep) break;
    const std::string current = join(done);
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      missing = true;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    // Links that point at each other would loop forever; the 41st link followed ends the walk with
    // nullopt.
    if (++hops > kMaxLinkHops) return std::nullopt;
    // Some links, such as those in /proc, report size 0, hence the fallback of 4096. `readlink`
    // adds no terminator, so the text is cut to the returned length.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    // A relative target starts from the folder that holds the link, so the link's own name goes;
    // an absolute one starts again from the root. With "/a/l" pointing to "../b", the path
    // "/a/l/c" leaves "a" done and "..", "b", "c" to visit, which gives "/b/c". Target parts go
    // through the same loop, so links inside them are followed too.
    done.pop_back();
    if (!target.empty() && target.front() == '/') done.clear();
    auto parts = split(target);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
  }
  return join(done);
}

PathScope::PathScope(ScopeEntries entries, ScopeFolders folders)
    : entries_(std::move(entries)), folders_(std::move(folders)) {}

// The reference leads into `folders_` and must not outlive this scope.
const std::optional<std::string>& PathScope::folder_of(FolderRole role) const {
  switch (role) {
    case FolderRole::AppConfig:
      return folders_.app_config;
    case FolderRole::AppData:
      return folders_.app_data;
    case FolderRole::AppLocalData:
      return folders_.app_local_data;
    case FolderRole::AppCache:
      return folders_.app_cache;
    case FolderRole::AppLog:
      return folders_.app_log;
    case FolderRole::Desktop:
      return folders_.desktop;
    case FolderRole::Documents:
      return folders_.documents;
    case FolderRole::Downloads:
      return folders_.downloads;
  }
  return folders_.app_config;
}

bool PathScope::any_match(const std::vector<ScopeEntry>& entries, const std::string& resolved) const {
  for (const auto& entry : entries) {
    const auto& folder = folder_of(entry.role);
    if (!folder) continue;
    // Folders are resolved on every check: they may be links, and may appear after start-up.
    const auto real_folder = resolve_path(*folder, FinalLink::Follow);
    if (!real_folder) continue;
    // For the folder "/data/app", `Folder` matches just that path, `Children` matches
    // "/data/app/x" but not "/data/app/x/y", and the last form matches both of these. Neither of
    // the last two matches the folder itself, which needs its own entry.
    const bool hit = entry.match == PathMatch::Folder     ? resolved == *real_folder
                     : entry.match == PathMatch::Children ? is_child(resolved, *real_folder)
                                                          : is_within(resolved, *real_folder);
    if (hit) return true;
  }
  return false;
}

std::variant<std::string, std::string> PathScope::check(std::string_view path, FinalLink final_link) const {
  const auto resolved = resolve_path(path, final_link);
  // A deny entry wins over any allow entry, and a path that matches no allow entry or cannot be
  // resolved is refused.
  if (resolved && any_match(entries_.allow, *resolved) && !any_match(entries_.deny, *resolved)) {
    // Both alternatives are strings, so only the index tells them apart: 0 holds the resolved
    // path, 1 the refusal text.
    return std::variant<std::string, std::string>(std::in_place_index<0>, *resolved);
  }
  return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                "forbidden path: " + std::string(path));
}

}  // namespace qm
