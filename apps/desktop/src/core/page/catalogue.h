// The page application's files, compressed in the program, and the rules by which they are served.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/command/result.h"
#include "core/page/compiled_data.h"

namespace qm {

/// One served file: the key that found it, its bytes, and its response headers.
struct AssetResponse {
  std::string key;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  ///< Content-Type always first
};

/// Hash sources that a page's policy must admit besides 'self'.
struct PolicyHashes {
  std::vector<std::string> scripts;
  std::vector<std::string> styles;
};

/// The compiled-in files, looked up by exact key.
class Catalogue {
 public:
  /// `first_screen_fonts` are the font files the host page's first screen draws: its answer asks
  /// the web view to fetch them at once (a `Link` preload header), before any style needs them.
  Catalogue(std::span<const CompiledAsset> assets, std::vector<std::string> host_script_hashes,
            std::map<std::string, PolicyHashes, std::less<>> page_hashes, std::string policy,
            std::vector<std::string> first_screen_fonts = {});

  /// The key that answers a request path (path and optional query), after the fallbacks; nullopt
  /// only when not even "/index.html" is held.
  [[nodiscard]] std::optional<std::string> resolve(std::string_view request_path) const;
  /// The whole answer for a request path; nullopt with the same meaning as resolve().
  [[nodiscard]] std::optional<AssetResponse> serve(std::string_view request_path) const;
  /// The decompressed bytes of an exact key.
  [[nodiscard]] std::optional<std::string> read(std::string_view key) const;
  /// The policy header for an HTML key (empty for every other key).
  [[nodiscard]] std::string policy_for(std::string_view key) const;
  /// The `Link` header for a key: preloads of the first screen's fonts for the host page, else empty.
  [[nodiscard]] std::string preloads_for(std::string_view key) const;
  [[nodiscard]] std::vector<std::string> keys() const;

 private:
  std::unordered_map<std::string_view, const CompiledAsset*> by_key_;
  std::vector<std::string> host_script_hashes_;
  std::map<std::string, PolicyHashes, std::less<>> page_hashes_;
  std::string policy_;
  std::vector<std::string> first_screen_fonts_;
};

/// The first lookup key for a request path: trailing "/" off, percent-decoded, "/index.html" when empty.
[[nodiscard]] std::string asset_key(std::string_view request_path);
/// The content type from the key and, for non-SVG files, the bytes' signature.
[[nodiscard]] std::string content_type_for(std::string_view key, std::string_view bytes);
/// A policy with "script-src"/"style-src" made to hold 'self' and the given hash sources.
[[nodiscard]] std::string extend_policy(std::string_view policy, const PolicyHashes& hashes);
/// Decompresses one Brotli stream of known decompressed length; fails when it is not one.
[[nodiscard]] Result<std::string> brotli_decompress(std::span<const unsigned char> stream, std::size_t size);

}  // namespace qm
