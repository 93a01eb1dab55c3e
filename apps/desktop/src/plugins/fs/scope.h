// The file-system scope: which paths the file-system commands may touch.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command/result.h"
#include "platform/posix/path_resolution.h"
#include "plugins/fs/folders.h"

namespace qm {

/// A folder role of a scope entry, replaced by the actual folder when checking.
enum class FolderRole { AppConfig, AppData, AppLocalData, AppCache, AppLog, Desktop, Documents, Downloads };

/// How an entry's folder admits a path: the folder itself ("folder"), its direct
/// children ("folder/*") or everything below it ("folder/**").
enum class PathMatch { Folder, Children, Descendants };

/// One allowed entry of the scope.
struct ScopeEntry {
  FolderRole role;
  PathMatch match;
  friend bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

/// Reads one path pattern: a folder role ("$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
/// "$APPLOG", "$DESKTOP", "$DOCUMENT", "$DOWNLOAD") alone, or followed by "/*" or "/**".
[[nodiscard]] std::optional<ScopeEntry> parse_scope_pattern(std::string_view pattern);

/// The allowed and denied entries of one plug-in's global scope.
struct ScopeEntries {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
};

/// Collects `scopes.<plugin>.allow` and `.deny` of every permission set, in order.
/// Throws std::runtime_error on a pattern it cannot read, which ends start-up.
[[nodiscard]] ScopeEntries scope_entries_from_capabilities(const nlohmann::json& capabilities,
                                                           std::string_view plugin = "fs");

/// The allowed entries bound to this platform's folders; answers whether a path is admitted.
class PathScope {
 public:
  /// A path is admitted when an allowed entry matches it and no denied entry does.
  PathScope(ScopeEntries entries, ScopeFolders folders);

  /// The resolved path to act on when `path` is admitted, else "forbidden path: " + path.
  [[nodiscard]] Result<std::string> check(std::string_view path,
                                          FinalLink final_link = FinalLink::Follow) const;

  /// Convenience for tests and callers that only need a yes or no.
  [[nodiscard]] bool admits(std::string_view path, FinalLink final_link = FinalLink::Follow) const {
    return check(path, final_link).is_ok();
  }

  /// Whether the resolved `path` is one of the scope's folders or lies above one: such a path is never
  /// moved, or the folder would vanish from under the user.
  [[nodiscard]] bool holds_scope_folder(std::string_view resolved) const;

  [[nodiscard]] const ScopeFolders& folders() const { return folders_; }

 private:
  [[nodiscard]] const std::optional<std::string>& folder_of(FolderRole role) const;
  /// The folder of `role` as it resolves now; nullopt when absent, the root, the home folder or above it.
  [[nodiscard]] std::optional<std::string> real_folder_of(FolderRole role) const;
  [[nodiscard]] bool any_match(const std::vector<ScopeEntry>& entries, const std::string& resolved) const;

  ScopeEntries entries_;
  ScopeFolders folders_;
};

}  // namespace qm
