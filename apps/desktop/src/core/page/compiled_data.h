// Shapes of the data that the build step compiles into the program (see tools/embed_assets.cpp).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qm {

/// One page file, stored as a single Brotli stream.
struct CompiledAsset {
  std::string_view path;                  ///< "/" + its place below the page build folder
  std::span<const unsigned char> brotli;  ///< the compressed bytes
  std::size_t size;                       ///< length after decompression
};

/// A script the host injects into the page, with its policy hash source.
struct CompiledScript {
  std::string_view name;    ///< file name without ".js"
  std::string_view source;  ///< exactly the text that was hashed
  std::string_view hash;    ///< "'sha256-<base64>'"
};

/// Hash sources of one HTML page's own inline scripts and styles.
struct CompiledPageHashes {
  std::string_view page;
  std::span<const std::string_view> script_hashes;
  std::span<const std::string_view> style_hashes;
};

/// A text file compiled in as it was written (the configuration and permission sets).
struct CompiledText {
  std::string_view name;
  std::string_view text;
};

/// A PNG of the application icon.
struct CompiledIcon {
  int size;  ///< width and height in pixels
  std::span<const unsigned char> png;
};

/// Everything the build step compiles in; the manifest is built from it at start.
struct CompiledData {
  std::string_view config_json;
  std::span<const CompiledText> capabilities;
  std::span<const CompiledAsset> assets;
  std::span<const CompiledScript> host_scripts;
  std::span<const CompiledPageHashes> page_hashes;
  std::span<const CompiledIcon> icons;
  /// Font files the host page's first screen draws, as the page build lists them (may be empty).
  std::span<const std::string_view> first_screen_fonts;
};

namespace generated {
/// The data compiled from the real page build, the configuration and the host scripts.
const CompiledData& compiled_data();
}  // namespace generated

}  // namespace qm
