/*
 * Joins the pieces of long bridge requests, keyed by id in partial_, so pieces of different
 * requests may interleave. An entry lives until its "=" piece arrives or the size bound is passed.
 */
#include "core/bridge/request_pieces.h"

#include <utility>

namespace qm {

bool is_request_piece(std::string_view message) {
  return !message.empty() && (message.front() == '+' || message.front() == '=');
}

Result<std::optional<std::string>> RequestPieces::add(std::string_view piece) {
  const std::size_t colon = piece.find(':');
  // A colon at index 1 means an empty id, as in "+:abc".
  if (!is_request_piece(piece) || colon == std::string_view::npos || colon == 1)
    return fail("invalid bridge request: a piece without its request's id");
  const bool last = piece.front() == '=';
  // "+7:a:b" gives id "7" and text "a:b", since the first colon splits.
  const std::string_view id = piece.substr(1, colon - 1);
  const std::string_view text = piece.substr(colon + 1);
  auto found = partial_.find(id);
  if (found == partial_.end()) found = partial_.emplace(std::string(id), std::string()).first;
  // Tested before appending, so the stored text never exceeds the bound.
  if (found->second.size() + text.size() > max_bytes_) {
    partial_.erase(found);
    return fail("invalid bridge request: more than the " + std::to_string(max_bytes_ >> 20) +
                " MiB one request may carry");
  }
  found->second.append(text);
  if (!last) return std::optional<std::string>();
  std::string whole = std::move(found->second);
  partial_.erase(found);
  return std::optional<std::string>(std::move(whole));
}

}  // namespace qm
