// HTTPS GET on libcurl for the updater: proxy variables honoured, HTTPS only, bounded body.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qm {

/// Extra request headers, in order (name, value).
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One GET request.
struct HttpRequest {
  std::string url;
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> timeout;  ///< whole transfer; nullopt: none
  std::optional<std::string> proxy;                  ///< overrides the proxy environment variables when set
  std::string ca_file;  ///< extra trust anchors in PEM instead of the system's; empty: system roots
  std::size_t max_body = 16 * 1024 * 1024;
  /// Called for each received chunk with its size and the announced total; false aborts.
  std::function<bool(std::size_t chunk, std::optional<std::size_t> total)> on_chunk;
};

/// A response with any status.
struct HttpResponse {
  long status = 0;
  std::string body;
};

/// Sends `request`; a response of any status, or the network error's text when no
/// response arrived (no connection, TLS failure, time-out, body too large).
[[nodiscard]] std::variant<HttpResponse, std::string> http_get(const HttpRequest& request);

}  // namespace qm
