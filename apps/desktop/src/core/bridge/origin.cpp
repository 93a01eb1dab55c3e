/*
 * Reduces addresses to a lower-cased origin that can be compared as plain text, and builds the
 * address a window opens for its page. Whatever lacks a valid scheme, "//" or a host yields an
 * empty origin, which equals no real one.
 */
#include "core/bridge/origin.h"

#include <algorithm>
#include <cctype>

namespace qm {

std::string origin_of(std::string_view uri) {
  // A blob address belongs to the origin that made it.
  if (uri.size() > 5 && (uri.substr(0, 5) == "blob:" || uri.substr(0, 5) == "BLOB:"))
    return origin_of(uri.substr(5));
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(uri.substr(0, colon));
  const bool valid_scheme = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!valid_scheme || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  std::string_view rest = uri.substr(colon + 1);
  if (!rest.starts_with("//")) return {};  // mailto:, data:, about: carry no host
  rest.remove_prefix(2);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  std::string origin = scheme + "://" + std::string(authority);
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return origin;
}

std::string entry_address(std::string_view page) {
  while (!page.empty() && page.front() == '/') page.remove_prefix(1);
  if (page == "index.html") page = {};
  return std::string(kAppOrigin) + "/" + std::string(page);
}

}  // namespace qm
