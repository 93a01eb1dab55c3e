// JSON from outside (the page, the update service) read with a nesting limit.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/command/result.h"

namespace qm {

/// Deepest nesting of arrays and objects accepted from outside. Copying, printing and comparing a
/// JSON value recurse once per level; no message or release description needs more than a few.
inline constexpr std::size_t kMaxJsonNesting = 64;

/// Whether no array or object in `text` nests deeper than `limit` levels. One pass, no recursion;
/// brackets inside strings do not count. Says nothing about whether `text` is valid JSON.
[[nodiscard]] bool json_nesting_within(std::string_view text, std::size_t limit = kMaxJsonNesting);

/// Parses `text`, failing with "nested deeper than 64 levels" before building anything too deep,
/// or with "not valid JSON".
[[nodiscard]] Result<nlohmann::json> parse_outside_json(std::string_view text);

}  // namespace qm
