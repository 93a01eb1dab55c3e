// The manifest built from the compiled-in configuration.
#include "core/manifest/manifest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/manifest/semver.h"
#include "core/startup/startup.h"

namespace qm {
namespace {

// Built on first use and then shared by the tests that only read it; if the build throws, the test
// that asked for it fails.
const AppManifest& manifest() {
  static const AppManifest m = build_manifest(generated::compiled_data());
  return m;
}

// A PNG starts with 8 signature bytes, followed by the header chunk's 4-byte length and 4-byte
// type, so the width lies at 16 and the height at 20, and 24 bytes are the least needed. The
// answer {-1, -1} can match no real icon size.
std::pair<int, int> png_size(std::span<const unsigned char> png) {
  if (png.size() < 24 || std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return {-1, -1};
  auto be32 = [&](std::size_t at) {
    // Big-endian: the bytes 0, 0, 1, 0 give 256.
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST(Manifest, Identity) {
  EXPECT_EQ(manifest().product_name, "quillmoor");
  // The one version the build read from the configuration is the one the program carries.
  EXPECT_EQ(manifest().version, QM_APP_VERSION);
  EXPECT_TRUE(parse_semver(manifest().version).is_ok()) << manifest().version;
  EXPECT_TRUE(manifest().identifier.ends_with(".desktop")) << manifest().identifier;
}

TEST(Manifest, MainWindow) {
  // Has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(manifest().windows.size(), 1u);
  const WindowConfig& w = manifest().windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "quillmoor");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1200, 800));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(800, 600));
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.decorations && w.visible);
}

TEST(Manifest, PolicyAndUpdaterSettings) {
  EXPECT_EQ(manifest().csp,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src "
            "'self' data:");
  ASSERT_EQ(manifest().updater.endpoints.size(), 1u);
  const std::string& endpoint = manifest().updater.endpoints.front();
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  // The placeholders are still unfilled in the manifest.
  EXPECT_TRUE(endpoint.ends_with("/{{target}}/{{arch}}/{{current_version}}")) << endpoint;
}

TEST(Manifest, IconsInSixSizesAreRealPngs) {
  std::vector<int> sizes;
  for (const auto& icon : manifest().icons) {
    sizes.push_back(icon.size);
    EXPECT_EQ(png_size(icon.png), std::pair(icon.size, icon.size)) << icon.size;
  }
  // Compares order as well as content: the icons must come smallest first, without duplicates.
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

TEST(Manifest, CarriesTheHostScriptsItInjects) {
  for (const char* name : {"bridge", "bridge_world", "links", "dialog"}) {
    EXPECT_FALSE(manifest().host_script(name).empty()) << name;
  }
  // An unknown name throws instead of giving an empty script, so a misspelt one cannot go
  // unnoticed.
  EXPECT_THROW((void)manifest().host_script("missing"), std::runtime_error);
}

// A compiled-in value that does not parse stops the build of the manifest.
TEST(Manifest, UnparsableCompiledValuesThrow) {
  const std::string good(generated::compiled_data().config_json);
  // Each pair damages one value of the real configuration: a version that is not semver, and a
  // window label that is a number instead of text.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\"version\": \"" QM_APP_VERSION "\"", "\"version\": \"1.x\""},
        {"\"label\": \"main\"", "\"label\": 7"}}) {
    std::string config = good;
    const auto at = config.find(from);
    // A pattern that no longer occurs in the configuration is reported here by name; replace would
    // otherwise throw on npos.
    ASSERT_NE(at, std::string::npos) << from;
    config.replace(at, from.size(), to);
    CompiledData data = generated::compiled_data();
    data.config_json = config;
    EXPECT_THROW((void)build_manifest(data), std::exception) << to;
  }
}

}  // namespace
}  // namespace qm
