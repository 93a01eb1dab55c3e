// Where a download started by the page is saved: never over an existing file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/command/result.h"

namespace qm {

/// Numbered names tried before a download is given up as having no free name.
inline constexpr int kMaxDownloadNameTries = 100000;

/// The longest file name, in bytes, that Linux file systems accept.
inline constexpr std::size_t kMaxFileNameBytes = 255;

/// A file name safe to create in a folder: the last path component of `suggested`, without
/// control characters, never "." or ".." or empty ("download" then).
[[nodiscard]] std::string safe_file_name(std::string_view suggested);

/// The first free path in `folder` for `suggested`: "name.ext", then "name (1).ext", "name (2).ext"...
/// Each name is cut, at a whole UTF-8 character of "name", to at most `kMaxFileNameBytes` bytes.
/// `exists` says whether a path is taken. Fails once "name (100000).ext" is taken too: the caller
/// runs inside a signal handler and must cancel the download, never throw.
[[nodiscard]] Result<std::string> unique_download_path(std::string_view folder, std::string_view suggested,
                                                       const std::function<bool(const std::string&)>& exists);

}  // namespace qm
