/*
 * Decides whether a path may be touched by comparing fully resolved paths with the scope's
 * folders. Patterns from the permission sets are first parsed into a folder role and a kind of
 * match; a pattern that cannot be read throws. PathScope joins these entries to actual folders,
 * and `check` resolves the asked path, looks for an allowed entry and then for a denied one.
 * Refusing a path is an ordinary failed Result, not an exception.
 */
#include "plugins/fs/scope.h"

#include <stdexcept>
#include <vector>

#include "platform/posix/path_resolution.h"

namespace qm {
namespace {

// The folder itself does not count as within. The slash test keeps /a/notes-old out of /a/notes;
// the root is a special case because its name already ends in the slash.
bool is_within(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) &&
         (folder == "/" || path[folder.size()] == '/');
}

bool is_child(std::string_view path, std::string_view folder) {
  if (!is_within(path, folder)) return false;
  // Skips the folder and its slash. For /a/b/c in /a the rest is "b/c", whose slash shows it is no
  // direct child.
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
  for (const auto& [name, role] : kRoles) {
    if (!pattern.starts_with(name)) continue;
    // What follows the role must match exactly, so "$DOCUMENTS" and "$APPDATA/sub" fall through to
    // nullopt. No role name is the start of another, so the table's order does not matter.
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
    // A set without scopes, or without any for this plug-in, adds nothing.
    if (scopes == set.end()) continue;
    const auto mine = scopes->find(std::string(plugin));
    if (mine == scopes->end()) continue;
    // Entries of all sets end up in the same two lists, so a denial in one set also limits what
    // another allows.
    for (auto [key, list] : {std::pair{"allow", &out.allow}, std::pair{"deny", &out.deny}}) {
      const auto patterns = mine->find(key);
      if (patterns == mine->end()) continue;
      if (!patterns->is_array())
        throw std::runtime_error("invalid permission set: scope lists must be arrays");
      for (const auto& p : *patterns) {
        const auto entry =
            p.is_string() ? parse_scope_pattern(p.get_ref<const std::string&>()) : std::nullopt;
        // An unreadable pattern is not skipped: dropping a denied one would quietly widen the
        // scope.
        if (!entry) throw std::runtime_error("invalid permission set: unknown path pattern " + p.dump());
        list->push_back(*entry);
      }
    }
  }
  return out;
}

PathScope::PathScope(ScopeEntries entries, ScopeFolders folders)
    : entries_(std::move(entries)), folders_(std::move(folders)) {}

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
  // Reached only for a value outside the enum, since each role returns above.
  return folders_.app_config;
}

std::optional<std::string> PathScope::real_folder_of(FolderRole role) const {
  const auto& folder = folder_of(role);
  if (!folder) return std::nullopt;
  // Folders are resolved on every check: they may be links, and may appear after start-up.
  auto real = resolve_path(*folder, FinalLink::Follow);
  if (!real || *real == "/") return std::nullopt;
  // "~/." or a link to the home folder would open every dot-file to the page.
  if (folders_.home) {
    const auto real_home = resolve_path(*folders_.home, FinalLink::Follow);
    // With the home at /home/u, a role that resolves to /home/u or /home is refused, while
    // /home/u/Documents passes.
    if (real_home && (*real == *real_home || is_within(*real_home, *real))) return std::nullopt;
  }
  return real;
}

// `resolved` must have its links resolved already, as it is compared with real folders. Allowed
// and denied entries both count, whatever their kind of match.
bool PathScope::holds_scope_folder(std::string_view resolved) const {
  for (const auto& list : {entries_.allow, entries_.deny}) {
    for (const auto& entry : list) {
      const auto real = real_folder_of(entry.role);
      if (real && (*real == resolved || is_within(*real, resolved))) return true;
    }
  }
  return false;
}

bool PathScope::any_match(const std::vector<ScopeEntry>& entries, const std::string& resolved) const {
  for (const auto& entry : entries) {
    const auto real_folder = real_folder_of(entry.role);
    // An entry whose folder is absent or refused matches nothing; the search goes on with the next
    // one.
    if (!real_folder) continue;
    const bool hit = entry.match == PathMatch::Folder     ? resolved == *real_folder
                     : entry.match == PathMatch::Children ? is_child(resolved, *real_folder)
                                                          : is_within(resolved, *real_folder);
    if (hit) return true;
  }
  return false;
}

// The path is resolved once and that same text is both compared and returned, so callers should
// act on the result, not on the path they passed in. A path that cannot be resolved gets the same
// message as a denied one, naming the path as it was given.
Result<std::string> PathScope::check(std::string_view path, FinalLink final_link) const {
  const auto resolved = resolve_path(path, final_link);
  if (resolved && any_match(entries_.allow, *resolved) && !any_match(entries_.deny, *resolved))
    return *resolved;
  return fail("forbidden path: " + std::string(path));
}

}  // namespace qm
