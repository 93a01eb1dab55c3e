// The page's origin: a custom scheme with a fixed host that never changes between versions,
// because the user's IndexedDB database and local storage belong to it.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// Scheme under which the host serves the page application.
inline constexpr std::string_view kAppScheme = "quillmoor";
/// The only host name the scheme serves.
inline constexpr std::string_view kAppHost = "app";
/// Origin of the host's own pages, as the web platform writes it.
inline constexpr std::string_view kAppOrigin = "quillmoor://app";

/// Label of the application's one window, the only one whose page reaches the host.
inline constexpr std::string_view kMainWindow = "main";

/// Origin ("scheme://host[:port]") of an absolute address, lower-cased; empty when the address has none.
[[nodiscard]] std::string origin_of(std::string_view uri);

/// Whether an address belongs to the host's own origin.
[[nodiscard]] inline bool is_app_origin(std::string_view uri) { return origin_of(uri) == kAppOrigin; }

/// Whether the window's top frame may show the document at `uri`: only a page of the host's own
/// origin, never a `blob:` page the page made itself nor `about:blank`, which would leave the
/// application (child frames may show those; the content policy rules them).
[[nodiscard]] inline bool is_app_document(std::string_view uri) {
  return is_app_origin(uri) && uri.substr(0, 5) != "blob:" && uri.substr(0, 5) != "BLOB:";
}

/// Address the window opens for its configured page. The host page itself opens at the origin's
/// root: the page's router shows its start view only for "/", and "/index.html" is no route.
[[nodiscard]] std::string entry_address(std::string_view page);

}  // namespace qm
