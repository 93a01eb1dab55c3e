// The folders the path queries name ("appData", "document", ...), resolved on this platform.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/command/result.h"
#include "plugins/fs/folders.h"

namespace qm {

/// Names of the folders `resolve_base_directory` knows, in lower camel case.
[[nodiscard]] std::span<const std::string_view> base_directory_names();

/// The absolute folder of that name for the application `identifier` (XDG base and user folders,
/// the application's folders as the file-system scope uses them). An error text when the name is
/// unknown, when this platform has no such folder, or when the environment names none ("unknown path").
[[nodiscard]] Result<std::string> resolve_base_directory(std::string_view name, const EnvLookup& env,
                                                         std::string_view identifier);

}  // namespace qm
