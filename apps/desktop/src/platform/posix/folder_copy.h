// Copying a folder the user picked into a place the sandboxed web process may read. The folder can
// change while it is copied (a sync client, an editor's temporary files, someone swapping a
// subfolder for a link): nothing here throws, a file that vanishes or cannot be read is skipped and
// counted, and the limits are checked while listing, before anything is copied. The walk goes by
// folder descriptors, each level opened from the one above without following links, so that
// nothing outside the picked folder is ever read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// How much one pick may copy: a pick of, say, the whole home folder is refused.
struct FolderCopyLimits {
  std::size_t max_files = 50'000;
  std::uintmax_t max_bytes = std::uintmax_t{1} << 30;
  /// Folders nested deeper are skipped: the walk keeps one descriptor open per level.
  std::size_t max_depth = 128;
  /// Longest path of a copied file: the web view opens each one by its path.
  std::size_t max_path = 4095;
};

/// An entry whose name the page could not read, and the name it was copied under.
struct RenamedEntry {
  std::string from;  ///< below the picked folder, bytes that are not UTF-8 written as \xNN
  std::string to;
};

/// What a finished copy holds. Paths begin with the copy's folder name, as the page lists them.
struct FolderCopy {
  std::size_t copied = 0;
  std::size_t skipped = 0;            ///< files (or folders) that vanished or could not be read
  std::vector<std::string> links;     ///< symbolic links, not followed
  std::vector<RenamedEntry> renamed;  ///< names that were not UTF-8
  std::vector<std::string> too_deep;  ///< folders left out, with everything in them
};

/// What the caller may watch or stop while a copy runs (on the copying thread).
struct FolderCopyWatch {
  /// Called after each copied file with the number copied so far.
  std::function<void(std::size_t copied)> progress;
  /// Set from any thread to stop the copy; it then fails with `kFolderCopyStopped`.
  const std::atomic<bool>* stop = nullptr;
  /// Called before each folder below the picked one is opened to be copied, with its path below
  /// the picked folder (the folder may change under the copy right there).
  std::function<void(const std::filesystem::path& relative)> before_folder;
  /// Called for each folder listed.
  std::function<void()> listed_folder;
};

/// The failure of a copy that was told to stop.
inline constexpr const char* kFolderCopyStopped = "The copy was stopped.";

/// The picked folder itself, resolved when it is a symbolic link (the user picked what it names);
/// fails with a reason the page can show when it is no folder.
[[nodiscard]] Result<std::filesystem::path> resolve_picked_folder(const std::filesystem::path& picked);

/// Copies the regular files below `source` (hidden ones left out, links and special files inside
/// not followed, names the page cannot read given readable ones) into `target`, which is made.
/// Fails with a reason the page can show when the folder is over `limits` or cannot be listed at
/// all; the caller removes a partial `target`.
[[nodiscard]] Result<FolderCopy> copy_folder(const std::filesystem::path& source,
                                             const std::filesystem::path& target,
                                             const FolderCopyLimits& limits = {},
                                             const FolderCopyWatch& watch = {});

}  // namespace qm
