/*
 * Bounds JSON depth by scanning the raw text first, so the parser never builds a value nested too
 * deep.
 */
#include "core/command/json_nesting.h"

#include <string>

namespace qm {

bool json_nesting_within(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // In "a\"[" the escaped quote does not end the string, so the bracket stays uncounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With limit 2, "[[" passes and a third opening bracket fails.
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth test above keeps a stray closer from wrapping the unsigned count.
      --depth;
    }
  }
  return true;
}

Result<nlohmann::json> parse_outside_json(std::string_view text) {
  if (!json_nesting_within(text)) {
    return fail("nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
  }
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return fail("not valid JSON");
  return json;
}

}  // namespace qm
