// Copying a folder the user picked into a place the sandboxed web process may read. The folder can
// change while it is copied (a sync client, an editor's temporary files): nothing here throws, a
// file that vanishes or cannot be read is skipped and counted, and the limits are checked while
// listing, before anything is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// What a listed entry is, as seen without following links.
enum class EntryKind { Folder, File, Link, Special, Unreadable };

/// One direct child of a listed folder.
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Unreadable;
  std::uintmax_t size = 0;  ///< bytes, for a file
};

/// The file-system calls of a copy, apart so that tests can change the folder under it.
class FolderAccess {
 public:
  virtual ~FolderAccess() = default;
  /// The direct children of `folder`; fails when the folder cannot be listed.
  virtual std::error_code list(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) = 0;
  virtual std::error_code make_folder(const std::filesystem::path& folder) = 0;
  /// Copies the regular file `from` (never through a link) to the new file `to`; `bytes` is what
  /// was copied.
  virtual std::error_code copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                    std::uintmax_t& bytes) = 0;
};

/// The real file system.
class DiskFolderAccess final : public FolderAccess {
 public:
  std::error_code list(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) override;
  std::error_code make_folder(const std::filesystem::path& folder) override;
  std::error_code copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                            std::uintmax_t& bytes) override;
};

/// How much one pick may copy: a pick of, say, the whole home folder is refused.
struct FolderCopyLimits {
  std::size_t max_files = 50'000;
  std::uintmax_t max_bytes = std::uintmax_t{1} << 30;
};

/// What a finished copy holds.
struct FolderCopy {
  std::size_t copied = 0;
  std::size_t skipped = 0;  ///< files (or folders) that vanished or could not be read
};

/// The picked folder itself, resolved when it is a symbolic link (the user picked what it names);
/// fails with a reason the page can show when it is no folder.
[[nodiscard]] Result<std::filesystem::path> resolve_picked_folder(const std::filesystem::path& picked);

/// Copies the regular files below `source` (hidden ones left out, links and special files inside
/// not followed) into `target`, which is made. Fails with a reason the page can show when the
/// folder is over `limits` or cannot be listed at all; the caller removes a partial `target`.
[[nodiscard]] Result<FolderCopy> copy_folder(const std::filesystem::path& source,
                                             const std::filesystem::path& target,
                                             const FolderCopyLimits& limits, FolderAccess& access);

}  // namespace qm
