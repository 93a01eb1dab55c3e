// HTTPS GET on libcurl for the updater: proxy variables honoured, HTTPS only, bounded body.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// Extra request headers, in order (name, value).
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Every request gives up when no connection stands after this long,
inline constexpr std::chrono::milliseconds kConnectTimeout{10'000};
/// or when fewer than this many bytes a second arrive for `kLowSpeedTime`, time-out or not.
inline constexpr long kLowSpeedBytesPerSecond = 1;
inline constexpr std::chrono::seconds kLowSpeedTime{30};

/// One GET request.
struct HttpRequest {
  std::string url;
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> timeout;  ///< whole transfer; nullopt: none
  std::optional<std::string> proxy;                  ///< overrides the proxy environment variables when set
  std::string ca_file;  ///< extra trust anchors in PEM instead of the system's; empty: system roots
  std::size_t max_body = std::size_t{16} * 1024 * 1024;
};

/// A response with any status.
struct HttpResponse {
  long status = 0;
  std::string body;
};

/// Sends `request`; a response of any status. Fails with the network error's text when no
/// response arrived (no connection, TLS failure, time-out, body too large).
[[nodiscard]] Result<HttpResponse> http_get(const HttpRequest& request);

}  // namespace qm
