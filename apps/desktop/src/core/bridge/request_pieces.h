// Long bridge requests arrive in pieces. Handing one 50 MB message to the host holds the UI thread
// while the web view turns it into text (a fifth of a second and more); pieces of 1 MiB each take a
// few milliseconds, and the window draws and answers between them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/command/result.h"

namespace qm {

/// A piece of a longer request: "+<id>:" and the text that follows, or "=<id>:" for the last piece.
/// A whole request is JSON text and so never begins with either mark.
[[nodiscard]] bool is_request_piece(std::string_view message);

/// Puts requests back together from their pieces, in the order the page sends them.
class RequestPieces {
 public:
  explicit RequestPieces(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  /// Takes one piece; answers the whole request once its last piece came, nothing before, and fails
  /// (forgetting what came of it) when the request would pass the bound or the piece is malformed.
  [[nodiscard]] Result<std::optional<std::string>> add(std::string_view piece);

  /// Forgets every request still coming in (the page that sent them is gone).
  void clear() { partial_.clear(); }

 private:
  std::size_t max_bytes_;
  std::map<std::string, std::string, std::less<>> partial_;
};

}  // namespace qm
