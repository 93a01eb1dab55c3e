/*
 * Asks the configured endpoints one after another for a release description and decides whether it
 * is an update for this build. The page's options are read first; then each endpoint's
 * placeholders are filled, the address is parsed and fetched through `http_get`, and the first
 * answer that reads as a release ends the search. Only then is the platform's entry picked and the
 * version compared. The outcome is an error, an empty optional for "no update", or a `FoundUpdate`
 * that carries the caller's headers, time-out and proxy on to the download. No state is kept
 * between checks.
 */
#include "plugins/updater/check.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "core/command/arguments.h"
#include "core/command/json_nesting.h"

namespace qm {
namespace {

// Escapes what would change the meaning of the address around it. A "+" matters most, as semantic
// versions use it for build metadata and many servers read it as a space in a query: "1.2.0+7"
// becomes "1.2.0%2B7".
std::string percent_encode_version(std::string_view v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : v) {
    // Plain char may be signed; without the cast, a byte above 0x7F would be negative and index
    // outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '+' || c >= 0x80 || c == ' ' || c == '/' || c == '?' || c == '#' ||
        c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a value that contains `from` is not replaced
  // again and the loop ends.
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

/// Case-insensitive on the escapes: "%7b%7b" is as common as "%7B%7B".
void replace_placeholder(std::string& s, std::string_view name, std::string_view value) {
  replace_all(s, "{{" + std::string(name) + "}}", value);
  for (const char* open : {"%7B%7B", "%7b%7b"}) {
    for (const char* close : {"%7D%7D", "%7d%7d"}) {
      replace_all(s, std::string(open) + std::string(name) + close, value);
    }
  }
}

bool is_https(std::string_view url) {
  if (url.size() < 8) return false;
  std::string scheme(url.substr(0, 8));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://";
}

/// Normalises an address through libcurl's parser; nullopt when it is not one.
std::optional<std::string> parse_url(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* out = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &out, 0) != CURLUE_OK) return std::nullopt;
  // libcurl allocates `out`, so it is copied before `curl_free` gives it back.
  std::string result(out);
  curl_free(out);
  return result;
}

std::string keys_text(const std::vector<std::string>& keys) { return nlohmann::json(keys).dump(); }

bool has_header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [n, v] : headers) {
    // The sizes are compared first because this form of std::equal would otherwise read past the
    // end of a shorter `name`.
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower(a) == std::tolower(b);
        })) {
      return true;
    }
  }
  return false;
}

/// The part of a release answer the update object shows the page: the fields a release description
/// has, nothing else the service added.
nlohmann::json release_fields(const nlohmann::json& answer) {
  nlohmann::json kept = nlohmann::json::object();
  for (const char* name : {"version", "name", "notes", "pub_date", "url", "signature"}) {
    // Objects and arrays under these names are dropped; text, numbers, booleans and null are kept.
    if (auto it = answer.find(name); it != answer.end() && it->is_primitive()) kept[name] = *it;
  }
  if (auto platforms = answer.find("platforms"); platforms != answer.end() && platforms->is_object()) {
    nlohmann::json& entries = kept["platforms"] = nlohmann::json::object();
    for (const auto& [key, entry] : platforms->items()) {
      // Every platform key is kept, even when its entry has no usable field and ends up as an
      // empty object.
      nlohmann::json& out = entries[key] = nlohmann::json::object();
      for (const char* name : {"url", "signature"}) {
        if (auto it = entry.find(name); it != entry.end() && it->is_string()) out[name] = *it;
      }
    }
  }
  return kept;
}

}  // namespace

// Fixed at compile time, so it names the build and not the machine: a 32-bit x86 build reports
// "i686" on a 64-bit processor too.
std::string_view build_architecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

std::chrono::milliseconds clamp_timeout(double milliseconds) {
  // NaN compares false with everything, so std::clamp would pass it through to the cast below.
  if (std::isnan(milliseconds)) return kMinUpdateTimeout;
  // Compared as doubles first: a cast of a huge value to an integer is undefined.
  const double bounded = std::clamp(milliseconds, static_cast<double>(kMinUpdateTimeout.count()),
                                    static_cast<double>(kMaxUpdateTimeout.count()));
  // The fraction is cut off: 1500.7 gives 1500 ms, while 500 has already been raised to 1000 and
  // 45000 lowered to 30000.
  return std::chrono::milliseconds(static_cast<long long>(bounded));
}

std::string updater_user_agent(std::string_view version) {
  return "quillmoor-updater/" + std::string(version);
}

// Missing arguments (null) mean all defaults. The helpers report a bad value by throwing
// `ArgumentError`, which is turned into a failed result here, so callers need not catch it.
Result<CheckOptions> check_options_from_json(const nlohmann::json& args) {
  CheckOptions o;
  if (args.is_null()) return o;
  if (!args.is_object()) return fail("invalid args for command `check`: expected an object");
  try {
    if (const auto* h = find_arg(args, "headers")) {
      auto add = [&](const std::string& name, const nlohmann::json& value) {
        if (!value.is_string()) bad_arg("headers", "text values");
        o.headers.emplace_back(name, value.get<std::string>());
      };
      if (h->is_object()) {
        for (const auto& [k, v] : h->items()) add(k, v);
      } else if (h->is_array()) {
        // The pair form can repeat a header name, which the object form cannot.
        for (const auto& pair : *h) {
          if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
            bad_arg("headers", "[name, value] pairs");
          add(pair[0].get<std::string>(), pair[1]);
        }
      } else {
        bad_arg("headers", "an object");
      }
      // Checked after both forms have been collected, so one loop covers them. A colon is refused
      // only in names, where it would end the name early; values may contain one.
      for (const auto& [n, v] : o.headers) {
        // A line break in a header would smuggle in another header.
        if (n.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
          bad_arg("headers", "names and values without line breaks");
      }
    }
    if (const auto timeout = optional_number_arg(args, "timeout")) {
      // Tested before clamping, which would quietly turn a negative time-out into the minimum.
      // Zero is accepted and becomes 1000 ms.
      if (*timeout < 0) bad_arg("timeout", "milliseconds");
      o.timeout = clamp_timeout(*timeout);
    }
    o.proxy = optional_text_arg(args, "proxy");
    o.target = optional_text_arg(args, "target");
    o.allow_downgrades = flag_arg(args, "allowDowngrades", false);
  } catch (const ArgumentError& e) {
    return fail(e.what());
  }
  return o;
}

// With target "linux", architecture "x86_64" and version "1.1.0", the pattern
// "/{{target}}-{{arch}}/{{current_version}}" becomes "/linux-x86_64/1.1.0".
std::string fill_endpoint(std::string_view pattern, std::string_view target, std::string_view arch,
                          std::string_view current_version, std::string_view bundle_type) {
  std::string url(pattern);
  replace_placeholder(url, "current_version", percent_encode_version(current_version));
  replace_placeholder(url, "target", target);
  replace_placeholder(url, "arch", arch);
  replace_placeholder(url, "bundle_type", bundle_type);
  return url;
}

std::vector<std::string> platform_keys(const UpdateCheckConfig& config, const CheckOptions& options) {
  // The caller's target is the whole key: no architecture or package kind is added, and there is
  // no fallback.
  if (options.target) return {*options.target};
  const std::string base = config.target + "-" + config.arch;
  if (config.bundle_type.empty() || config.bundle_type == "unknown") return {base};
  // The most specific key comes first: for the package kind "deb" on x86_64, "linux-x86_64-deb"
  // and then "linux-x86_64".
  return {base + "-" + config.bundle_type, base};
}

CheckOutcome check_for_update(const UpdateCheckConfig& config, const CheckOptions& options) {
  if (config.endpoints.empty()) return fail("Updater does not have any endpoints set.");
  // All endpoints are checked before the first request, so a single one without https fails the
  // whole check instead of being skipped.
  for (const auto& endpoint : config.endpoints) {
    if (!is_https(endpoint))
      return fail("The configured updater endpoint must use a secure protocol like `https`.");
  }
  const auto current = parse_semver(config.current_version);
  if (!current.is_ok()) return fail(current.error_message());

  // Holds the latest failure. It is reported only when no endpoint delivers a release, so a later
  // success hides earlier failures.
  std::optional<std::string> remembered_error;
  std::optional<ReleaseDescription> release;
  nlohmann::json raw;
  for (const auto& endpoint : config.endpoints) {
    const std::string filled = fill_endpoint(endpoint, options.target.value_or(config.target), config.arch,
                                             config.current_version, config.bundle_type);
    const auto url = parse_url(filled);
    if (!url) {
      remembered_error = "invalid updater endpoint address: " + filled;
      continue;
    }
    HttpRequest request;
    request.url = *url;
    // The caller's own Accept header replaces this default instead of being sent beside it.
    if (!has_header(options.headers, "Accept")) request.headers.emplace_back("Accept", "application/json");
    request.headers.emplace_back("User-Agent", updater_user_agent(config.current_version));
    request.headers.insert(request.headers.end(), options.headers.begin(), options.headers.end());
    request.timeout = options.timeout.value_or(config.default_timeout);
    request.proxy = options.proxy;
    request.ca_file = config.ca_file;
    auto response = http_get(request);
    if (!response.is_ok()) {
      remembered_error = response.error_message();
      continue;
    }
    const auto& r = response.value();
    // Status 204 is the service's answer for "nothing newer": it ends the check as a success, and
    // later endpoints are not asked.
    if (r.status == 204) return std::optional<FoundUpdate>();
    // Such a status leaves `remembered_error` as it was: if all endpoints answer 500, the general
    // message after the loop is returned.
    if (r.status < 200 || r.status > 299) continue;
    auto parsed = parse_outside_json(r.body);
    if (!parsed.is_ok()) {
      remembered_error = "the updater response is " + parsed.error_message();
      continue;
    }
    nlohmann::json json = std::move(parsed).value();
    auto read = read_release_description(json);
    if (!read.is_ok()) {
      remembered_error = read.error_message();
      continue;
    }
    release = std::move(read).value();
    raw = release_fields(json);
    // The first readable release decides, even if it turns out not to be newer.
    break;
  }
  if (!release) {
    if (remembered_error) return fail(*remembered_error);
    return fail("Could not fetch a valid release JSON from the remote");
  }

  // The platform entry is picked before versions are compared, so a release must name this platform.
  ReleasePlatform download;
  // A description either lists platforms or gives one download for all. In a list the first
  // matching key wins, so the entry for the package kind is preferred over the general one.
  if (release->platforms) {
    const auto keys = platform_keys(config, options);
    const ReleasePlatform* found = nullptr;
    for (const auto& key : keys) {
      if (auto it = release->platforms->find(key); it != release->platforms->end()) {
        found = &it->second;
        break;
      }
    }
    if (found == nullptr) {
      return fail("None of the fallback platforms `" + keys_text(keys) +
                  "` were found in the response `platforms` object");
    }
    download = *found;
  } else {
    download = release->everywhere;
  }

  const SemVer& running = current.value();
  // When 1.2.0 is running, release 1.1.0 counts as an update only with `allow_downgrades`; an
  // equal version is not an update either way.
  const bool update = options.allow_downgrades ? release->version != running : release->version > running;
  if (!update) return std::optional<FoundUpdate>();

  FoundUpdate found;
  found.current_version = config.current_version;
  found.version = release->version;
  found.date = release->pub_date;
  found.body = release->notes;
  found.raw_json = std::move(raw);
  found.download = std::move(download);
  found.headers = options.headers;
  // This is the caller's time-out, left empty when none was given; the default used for the check
  // is not passed on.
  found.timeout = options.timeout;
  found.proxy = options.proxy;
  return std::optional<FoundUpdate>(std::move(found));
}

// `date` and `body` are left out, not set to null, when the release has none. The request headers
// and the proxy are not part of the record.
nlohmann::json update_record(std::uint32_t rid, const FoundUpdate& update) {
  nlohmann::json record = {
      {"rid", rid},
      {"currentVersion", update.current_version},
      {"version", update.version.to_string()},
      {"rawJson", update.raw_json},
  };
  if (update.date) record["date"] = *update.date;
  if (update.body) record["body"] = *update.body;
  return record;
}

}  // namespace qm
