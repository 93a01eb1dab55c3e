// Absolute paths resolved the way the kernel walks them, without touching what they name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// Whether the final path component is resolved when it is a symbolic link.
enum class FinalLink { Follow, Keep };

/// Lexically normalises an absolute path: no ".", "..", empty or trailing components.
/// nullopt when `path` is not absolute.
[[nodiscard]] std::optional<std::string> normalize_absolute_path(std::string_view path);

/// Normalises `path` and resolves every symbolic link in it (the final one only with
/// FinalLink::Follow). Components that do not exist yet are kept as written.
[[nodiscard]] std::optional<std::string> resolve_path(std::string_view path, FinalLink final_link);

}  // namespace qm
