/*
 * Answers page requests from Brotli-compressed files held in the program. `serve` drives the path:
 * `resolve` turns the request into a held key by trying fallbacks, `read` decompresses that entry,
 * and the content type, security policy and font preloads are then worked out from the key and
 * bytes. The lookup table is filled in the constructor and only read afterwards. It holds views
 * and pointers to the compiled assets rather than copies, so those must outlive the catalogue.
 */
#include "core/page/catalogue.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace qm {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A malformed escape is kept as written: it can only miss the exact-match lookup.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound keeps both digits inside the text; an escape at the very end still qualifies, as
    // `i + 2` is then the last index.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits; the loop's increment skips the `%`. Decoded text is not scanned
        // again, so `%2541` becomes `%41`, not `A`.
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The result keeps its dot, as the type table expects: `/a/b.min.js` gives `.js`. Dots in folder
// names do not count, so `/v1.2/file` has no extension.
std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::optional<std::string_view> sniff(std::string_view bytes) {
  struct Signature {
    std::string_view prefix;
    std::string_view type;
  };
  // Signatures containing NUL bytes need an explicit length: built from a plain literal, the
  // icon's view would end at its first byte and the empty prefix would match every file.
  static constexpr std::array<Signature, 8> signatures{{
      {std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
      {"%PDF-", "application/pdf"},
  }};
  for (const auto& s : signatures) {
    if (bytes.starts_with(s.prefix)) return s.type;
  }
  // In a RIFF container bytes 4 to 7 hold a length that varies, so the two fixed parts are tested
  // separately; the size test comes first because `substr(8, 4)` throws on shorter text than its
  // offset.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

std::string_view type_from_extension(std::string_view key) {
  const std::string_view ext = extension_of(key);
  if (ext.empty()) return "application/octet-stream";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> types{{
      {".css", "text/css"},
      {".less", "text/css"},
      {".sass", "text/css"},
      {".styl", "text/css"},
      {".csv", "text/csv"},
      {".html", "text/html"},
      {".ico", "image/vnd.microsoft.icon"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".json", "application/json"},
      {".jsonld", "application/ld+json"},
      {".mp4", "video/mp4"},
      {".bin", "application/octet-stream"},
      {".rtf", "application/rtf"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain"},
      // Beyond the classic list: served as HTML these would break (fonts, wasm, the web manifest).
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
  }};
  for (const auto& [suffix, type] : types) {
    if (ext == suffix) return type;
  }
  // An unlisted extension is taken for a page, while a name without one was answered as plain
  // bytes above. Matching is case-sensitive.
  return "text/html";
}

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::istringstream stream{std::string(policy)};
  std::string part;
  while (std::getline(stream, part, ';')) {
    std::istringstream words(part);
    Directive d;
    // Skips blank segments, such as the one after a closing `; `.
    if (!(words >> d.name)) continue;
    for (std::string source; words >> source;) d.sources.push_back(source);
    directives.push_back(std::move(d));
  }
  return directives;
}

void add_sources(std::vector<Directive>& directives, std::string_view name,
                 const std::vector<std::string>& hashes) {
  // Without hashes the directive is neither created nor changed.
  if (hashes.empty()) return;
  auto it =
      std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  if (it == directives.end()) {
    directives.push_back({std::string(name), {}});
    it = std::prev(directives.end());
  }
  // A hash source switches 'unsafe-inline' off; where the policy admits inline code anyway, adding
  // hashes would only break the inline code it meant to admit.
  if (std::find(it->sources.begin(), it->sources.end(), "'unsafe-inline'") != it->sources.end()) return;
  // With one hash, `style-src data:` becomes `style-src 'self' data:` followed by the hash. A
  // directive just created above also gets 'self' here.
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.insert(it->sources.begin(), "'self'");
  }
  for (const auto& h : hashes) {
    if (std::find(it->sources.begin(), it->sources.end(), h) == it->sources.end()) it->sources.push_back(h);
  }
}

}  // namespace

std::string asset_key(std::string_view request_path) {
  // The query is cut before decoding, so an escaped `%3F` stays part of the file name.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  // Takes off one slash only: `/docs/?x=1` becomes `/docs`, and `/` becomes empty, which selects
  // the index page below.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "/index.html";
  // Makes the leading slash uniform: `a.js` and `/a.js` give the same key.
  if (decoded.front() == '/') decoded.erase(0, 1);
  return "/" + decoded;
}

std::string content_type_for(std::string_view key, std::string_view bytes) {
  if (key.ends_with(".svg")) return "image/svg+xml";
  // The signature outranks the extension: PNG bytes under a `.jpg` name are served as image/png.
  if (const auto sniffed = sniff(bytes)) return std::string(*sniffed);
  return std::string(type_from_extension(key));
}

std::string extend_policy(std::string_view policy, const PolicyHashes& hashes) {
  auto directives = parse_policy(policy);
  add_sources(directives, "script-src", hashes.scripts);
  add_sources(directives, "style-src", hashes.styles);
  // The policy is rebuilt from its parts, so blanks and empty segments of the original are
  // normalised.
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

Result<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t size) {
  std::string out(size, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  std::size_t decoded = size;
  const auto status = BrotliDecoderDecompress(stream.size(), stream.data(), &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // A longer result does not fit the buffer and fails in the decoder; a shorter one succeeds there
  // and is caught by the length comparison.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size)
    return fail("not a Brotli stream of " + std::to_string(size) + " bytes");
  return out;
}

Catalogue::Catalogue(std::span<const CompiledAsset> assets, std::vector<std::string> host_script_hashes,
                     std::map<std::string, PolicyHashes, std::less<>> page_hashes, std::string policy,
                     std::vector<std::string> first_screen_fonts)
    : host_script_hashes_(std::move(host_script_hashes)),
      page_hashes_(std::move(page_hashes)),
      policy_(std::move(policy)),
      first_screen_fonts_(std::move(first_screen_fonts)) {
  // `emplace` keeps the first asset when two share a path.
  for (const auto& asset : assets) by_key_.emplace(asset.path, &asset);
}

std::optional<std::string> Catalogue::resolve(std::string_view request_path) const {
  const std::string key = asset_key(request_path);
  // Order matters, the most exact first: `/about` tries `/about`, `/about.html`,
  // `/about/index.html` and finally the host page, so an unknown path still gets an answer.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (by_key_.contains(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Catalogue::read(std::string_view key) const {
  const auto it = by_key_.find(key);
  if (it == by_key_.end()) return std::nullopt;
  auto bytes = brotli_decompress(it->second->brotli, it->second->size);
  // A stream the build step wrote and cannot read back is a missing file to the page.
  if (!bytes.is_ok()) return std::nullopt;
  return std::move(bytes).value();
}

std::string Catalogue::policy_for(std::string_view key) const {
  if (!key.ends_with(".html")) return {};
  // Host scripts are injected into pages, so their hashes go into every HTML policy, even for a
  // page without hashes of its own.
  PolicyHashes hashes{host_script_hashes_, {}};
  if (const auto it = page_hashes_.find(key); it != page_hashes_.end()) {
    hashes.scripts.insert(hashes.scripts.end(), it->second.scripts.begin(), it->second.scripts.end());
    // Assigned, not appended: the host contributes no style hashes.
    hashes.styles = it->second.styles;
  }
  return extend_policy(policy_, hashes);
}

std::string Catalogue::preloads_for(std::string_view key) const {
  if (key != "/index.html") return {};
  // Font rules fetch in CORS mode; the preload asks the same way, so that they take its answer.
  std::string link;
  for (const auto& font : first_screen_fonts_) {
    if (!link.empty()) link += ", ";
    // Each font yields one entry, such as `</a.woff2>; rel=preload; as=font; type="font/woff2";
    // crossorigin`, and entries are joined by commas.
    link += "<" + font + ">; rel=preload; as=font; type=\"" + std::string(type_from_extension(font)) +
            "\"; crossorigin";
  }
  return link;
}

std::optional<AssetResponse> Catalogue::serve(std::string_view request_path) const {
  auto key = resolve(request_path);
  if (!key) return std::nullopt;
  auto body = read(*key);
  if (!body) return std::nullopt;
  // Braced initialisers run left to right, so the type is sniffed from the body before the body is
  // moved away; reordering these members would break that.
  AssetResponse response{*key, content_type_for(*key, *body), std::move(*body), {}};
  response.headers.emplace_back("Content-Type", response.content_type);
  if (auto policy = policy_for(response.key); !policy.empty()) {
    response.headers.emplace_back("Content-Security-Policy", std::move(policy));
  }
  if (auto preloads = preloads_for(response.key); !preloads.empty()) {
    response.headers.emplace_back("Link", std::move(preloads));
  }
  return response;
}

std::vector<std::string> Catalogue::keys() const {
  std::vector<std::string> keys;
  for (const auto& entry : by_key_) keys.emplace_back(entry.first);
  // The hash map has no defined order, so sorting makes the list repeatable.
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace qm
