/*
 * Performs one blocking HTTPS GET with a fresh libcurl handle and collects the body in memory up
 * to the request's limit. Any HTTP status counts as a response, so judging it is left to the
 * caller; an error means that the transfer itself failed or the body grew too large. Error texts
 * begin with the requested address.
 */
#include "plugins/updater/https.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace qm {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Lives on the stack of `http_get` and is reached by `on_data` through the user pointer while the
// transfer runs.
struct Transfer {
  const HttpRequest* request = nullptr;
  std::string body;
  bool too_large = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never exceeds the limit: with a limit of 100 and 90 bytes
  // held, a chunk of 10 is taken and one of 11 refused.
  if (t->body.size() + n > t->request->max_body) {
    t->too_large = true;
    // Returning fewer bytes than were delivered makes libcurl abort the transfer.
    return 0;
  }
  t->body.append(data, n);
  return n;
}

void init_curl_once() {
  // The global set-up must run once before any handle is created, even when several threads make
  // their first request together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpResponse> http_get(const HttpRequest& request) {
  init_curl_once();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  const std::string prefix = "error sending request for url (" + request.url + "): ";
  if (!curl) return fail(prefix + "could not create an HTTP client");

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    // Appending returns the head of the list, which is the same pointer once the list is not
    // empty. Ownership is therefore released before `reset`, which would otherwise free the list
    // just extended. On failure the old list still belongs to `headers`.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) return fail(prefix + "out of memory");
    (void)headers.release();
    headers.reset(grown);
  }

  Transfer t;
  t.request = &request;
  // Zeroed so that an empty text later shows that libcurl gave no details.
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // HTTPS only, redirects included: the updater never speaks plain HTTP.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for time-outs, which would disturb other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.timeout) {
    // Never 0, which libcurl reads as "no limit".
    const auto total = std::max<long long>(request.timeout->count(), 1);
    // A long may have only 32 bits, so a larger time-out is capped instead of wrapping.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<long long>(total, LONG_MAX)));
  }
  // A server that accepts and then never answers is given up on even without a time-out.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
  // Together these two end a transfer that stays below the given speed for the whole of the given
  // time, even if it never stops entirely.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kLowSpeedTime.count()));
  // Without CURLOPT_PROXY libcurl reads https_proxy/HTTPS_PROXY, ALL_PROXY and NO_PROXY itself.
  if (request.proxy) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy->c_str());
  if (!request.ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
    // The default certificate folder is switched off so that only the given file decides which
    // roots count.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }

  const CURLcode rc = curl_easy_perform(c);
  // Tested before `rc`, because the abort from `on_data` also shows up there, as a write error
  // that hides the real reason.
  if (t.too_large)
    return fail(prefix + "the response is larger than " + std::to_string(request.max_body) + " bytes");
  if (rc != CURLE_OK)
    return fail(prefix + (error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(rc))));
  HttpResponse response;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(t.body);
  return response;
}

}  // namespace qm
