// The path plug-in: the platform's folders and text operations on paths.
#pragma once

#include <string>
#include <string_view>

#include "core/plugin/plugin_host.h"
#include "plugins/fs/folders.h"

namespace qm {

/// Lexical normal form of a POSIX path: "." and ".." resolved, repeated slashes folded, a trailing
/// slash kept; "" becomes ".". Symbolic links are not followed (no file is looked at).
[[nodiscard]] std::string normalize_path(std::string_view path);

/// The plug-in "path": `resolve_directory` ({directory, path?}), `resolve` ({paths}), `normalize`,
/// `dirname`, `extname` (without the dot, "" when none), `basename` ({path, ext?}), `is_absolute`
/// ({path}) and `join` ({paths}). Folders come from `env` and the manifest's identifier.
[[nodiscard]] Plugin make_path_plugin(const EnvLookup& env = process_environment());

}  // namespace qm
