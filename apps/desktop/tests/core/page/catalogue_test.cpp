// Serving from the compiled-in catalogue: path resolution, fallbacks, types, policy, content.
#include "core/page/catalogue.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/manifest/manifest.h"
#include "support/fixture_data.h"
#include "support/param_names.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Opened as binary so that the bytes compare and hash unchanged on every platform. A file that
// cannot be opened reads as an empty text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Builds the source expression a content security policy uses to admit inline code: the base64 of
// the text's SHA-256, in single quotes.
std::string hash_source(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  // The 32 digest bytes encode to 44 characters, and EVP_EncodeBlock adds a terminating zero that
  // its returned length leaves out.
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

// The directive of that name, as " src1 src2 ..." after its name; empty when absent.
std::string directive(const std::string& policy, const std::string& name) {
  std::istringstream parts(policy);
  for (std::string part; std::getline(parts, part, ';');) {
    const auto start = part.find_first_not_of(' ');
    // Matching the name together with the space after it keeps "style-src" from matching a longer
    // name such as "style-src-elem". A directive without sources therefore counts as absent.
    if (start != std::string::npos && part.compare(start, name.size() + 1, name + " ") == 0) {
      return part.substr(start + name.size());
    }
  }
  return {};
}

// Built once from the fixture's data rather than the real page build, so the expected keys below
// do not change with the page.
const AppManifest& fixture_manifest() {
  static const AppManifest manifest = build_manifest(fixture::compiled_data());
  return manifest;
}

// One request and the answer it must get; key is the catalogue entry that ends up being served,
// which often differs from the requested path.
struct ServeCase {
  std::string request;
  std::string key;
  std::string type;
  bool has_policy;
  bool preloads_fonts;  // the host page's answer asks for the first screen's fonts at once
};

// What the fixture build's first-screen list makes the host page's answer carry.
const std::string kFixturePreload =
    "</assets/face-abc123.woff2>; rel=preload; as=font; type=\"font/woff2\"; crossorigin";

// GoogleTest finds this by argument type and uses it to print the parameter in place of its raw
// bytes.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << "request \"" << c.request << "\""; }

class CatalogueServe : public ::testing::TestWithParam<ServeCase> {};

TEST_P(CatalogueServe, AnswersRequestWithKeyTypePolicyAndPreloads) {
  const ServeCase& c = GetParam();
  const auto answer = fixture_manifest().catalogue->serve(c.request);
  ASSERT_TRUE(answer.has_value()) << c.request;
  EXPECT_EQ(answer->key, c.key) << c.request;
  EXPECT_EQ(answer->content_type, c.type) << c.request;
  ASSERT_FALSE(answer->headers.empty());
  // The content type has to come first; the policy test below also counts on the header order.
  EXPECT_EQ(answer->headers.front(), (std::pair<std::string, std::string>{"Content-Type", c.type}));
  const bool has_policy = std::any_of(answer->headers.begin(), answer->headers.end(),
                                      [](const auto& h) { return h.first == "Content-Security-Policy"; });
  EXPECT_EQ(has_policy, c.has_policy) << c.request;
  std::vector<std::string> links;
  for (const auto& [name, value] : answer->headers)
    if (name == "Link") links.push_back(value);
  // Compares the whole list, so the host page must carry exactly one preload and other answers,
  // HTML pages included, none.
  EXPECT_EQ(links, c.preloads_fonts ? std::vector<std::string>{kFixturePreload} : std::vector<std::string>{})
      << c.request;
  EXPECT_EQ(answer->body, *fixture_manifest().catalogue->read(c.key));
}

// A path with no entry falls back to the host page, while "/about" finds about.html and "/guide"
// finds the index.html in its directory. Query and fragment are dropped, and escapes are decoded
// before the lookup: "%61ssets" becomes "assets". Encoded parent steps and an invalid escape also
// end at the host page.
INSTANTIATE_TEST_SUITE_P(
    RequestPaths, CatalogueServe,
    ::testing::Values(
        ServeCase{"", "/index.html", "text/html", true, true},
        ServeCase{"/", "/index.html", "text/html", true, true},
        ServeCase{"/today", "/index.html", "text/html", true, true},
        ServeCase{"/notes/abc", "/index.html", "text/html", true, true},
        ServeCase{"/calendar?view=week", "/index.html", "text/html", true, true},
        ServeCase{"/index.html/", "/index.html", "text/html", true, true},
        ServeCase{"/favicon.ico", "/index.html", "text/html", true, true},
        ServeCase{"/about", "/about.html", "text/html", true, false},
        ServeCase{"/guide", "/guide/index.html", "text/html", true, false},
        ServeCase{"/guide/", "/guide/index.html", "text/html", true, false},
        ServeCase{"/manifest.json", "/manifest.json", "application/json", false, false},
        ServeCase{"/sw.js?v=2#top", "/sw.js", "text/javascript", false, false},
        ServeCase{"/assets/app-abc123.css", "/assets/app-abc123.css", "text/css", false, false},
        ServeCase{"/%61ssets/app-abc123.js", "/assets/app-abc123.js", "text/javascript", false, false},
        ServeCase{"/images/icons/mark%20one.svg", "/images/icons/mark one.svg", "image/svg+xml", false,
                  false},
        ServeCase{"/images/icons/icon-16.png", "/images/icons/icon-16.png", "image/png", false, false},
        ServeCase{"/assets/face-abc123.woff2", "/assets/face-abc123.woff2", "font/woff2", false, false},
        ServeCase{"/assets/blob", "/assets/blob", "application/octet-stream", false, false},
        ServeCase{"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html", true, true},
        ServeCase{"/bad%zzescape", "/index.html", "text/html", true, true}),
    [](const ::testing::TestParamInfo<ServeCase>& info) {
      const std::string& r = info.param.request;
      // Test names must be unique and cannot hold slashes, so the index goes in as well, and "/",
      // which has no usable character, is called root.
      return testing::case_name(info.index, r == "/" ? "root" : r);
    });

TEST(CataloguePolicy, HtmlPolicyAdmitsSelfHostScriptsAndPageInlineCode) {
  const auto answer = fixture_manifest().catalogue->serve("/notes/abc");
  ASSERT_TRUE(answer);
  // The policy is read by position, as the header right after Content-Type.
  const std::string policy = answer->headers.at(1).second;

  // Host script hashes come from the script files themselves.
  const std::string scripts = directive(policy, "script-src");
  // The leading space is there because directive() keeps what separates the name from its first
  // source.
  ASSERT_TRUE(scripts.starts_with(" 'self' ")) << policy;
  // The build fills the page's link rule into the link script before hashing what it injects.
  const std::string link_rule = read_file(fs::path(QM_SOURCE_DIR) / "../../web/src/host/link-rule.json");
  const std::string token = "__QM_LINK_RULE__";
  int host_scripts = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QM_SOURCE_DIR) / "src/scripts")) {
    if (entry.path().extension() != ".js") continue;
    ++host_scripts;
    std::string text = read_file(entry.path());
    // The search resumes behind the inserted rule, so text that was just put in is not searched
    // again.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + link_rule.size()))
      text.replace(at, token.size(), link_rule);
    // The hash covers every byte, so a script that differs from its file even in whitespace fails
    // here.
    EXPECT_NE(scripts.find(hash_source(text)), std::string::npos) << entry.path();
  }
  // Without this, an empty script directory would let the loop pass without checking anything.
  EXPECT_GE(host_scripts, 4);
  // This is the fixture page's own inline script; its text must match what the page holds between
  // the script tags exactly.
  EXPECT_NE(scripts.find(hash_source("window.fixtureInline = 1;")), std::string::npos) << policy;

  // style-src admits inline styles already: a hash would switch that off, so none is added.
  EXPECT_EQ(directive(policy, "style-src"), " 'self' 'unsafe-inline'");
  EXPECT_EQ(directive(policy, "default-src"), " 'self'");
  EXPECT_EQ(directive(policy, "img-src"), " 'self' data: blob:");
  EXPECT_EQ(directive(policy, "font-src"), " 'self' data:");
}

// A policy, the hashes to add and the result. The first list in hashes belongs to script-src, the
// second to style-src.
struct PolicyCase {
  std::string policy;
  PolicyHashes hashes;
  std::string expected;
};

void PrintTo(const PolicyCase& c, std::ostream* os) { *os << "policy \"" << c.policy << "\""; }

class ExtendPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ExtendPolicy, AddsSelfAndHashesWhereNeeded) {
  EXPECT_EQ(extend_policy(GetParam().policy, GetParam().hashes), GetParam().expected);
}

// A missing script-src is appended with 'self' and the hashes; an existing one gets 'self' in
// front of its sources and the hashes behind them. Without script hashes no script-src appears.
// Surplus spaces and a trailing semicolon disappear, and style hashes are left out where
// 'unsafe-inline' already stands.
INSTANTIATE_TEST_SUITE_P(
    Policies, ExtendPolicy,
    ::testing::Values(PolicyCase{"default-src 'self'",
                                 {{"'sha256-a'"}, {}},
                                 "default-src 'self'; script-src 'self' 'sha256-a'"},
                      PolicyCase{"script-src https://x;  img-src data:",
                                 {{"'sha256-a'", "'sha256-b'"}, {}},
                                 "script-src 'self' https://x 'sha256-a' 'sha256-b'; img-src data:"},
                      PolicyCase{"style-src 'self'", {{}, {"'sha256-s'"}}, "style-src 'self' 'sha256-s'"},
                      PolicyCase{"style-src 'self' 'unsafe-inline'",
                                 {{}, {"'sha256-s'"}},
                                 "style-src 'self' 'unsafe-inline'"},
                      PolicyCase{"default-src 'self'; ", {{}, {}}, "default-src 'self'"}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) {
      return testing::case_name(info.index, info.param.policy);
    });

// A key, the content stored under it and the type expected from the two together.
struct TypeCase {
  std::string key;
  std::string bytes;
  std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.key << " (" << c.bytes.size() << " bytes)"; }

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FollowsSignatureThenExtension) {
  EXPECT_EQ(content_type_for(GetParam().key, GetParam().bytes), GetParam().type) << GetParam().key;
}

// Eight signature bytes and four of filler: enough to be recognised as PNG, though not a readable
// image.
const std::string kPng("\x89PNG\r\n\x1a\n....", 12);

// The same PNG bytes give image/png under .bin but stay SVG under .svg, so that extension outranks
// the signature. An unknown extension such as .xyz gives text/html, a key without one gives
// application/octet-stream, and the dot in "/dir.d/file" belongs to the directory and does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Keys, ContentType,
    ::testing::Values(TypeCase{"/a.svg", kPng, "image/svg+xml"}, TypeCase{"/a.bin", kPng, "image/png"},
                      TypeCase{"/a.bin", "x", "application/octet-stream"},
                      TypeCase{"/a.less", "x", "text/css"}, TypeCase{"/a.mjs", "x", "text/javascript"},
                      TypeCase{"/a.jsonld", "{}", "application/ld+json"},
                      TypeCase{"/a.csv", "a,b", "text/csv"}, TypeCase{"/a.txt", "hello", "text/plain"},
                      TypeCase{"/a.ico", "x", "image/vnd.microsoft.icon"},
                      TypeCase{"/a.xyz", "x", "text/html"},
                      TypeCase{"/dir.d/file", "x", "application/octet-stream"},
                      TypeCase{"/f.woff2", "wOF2rest", "font/woff2"},
                      TypeCase{"/m.webmanifest", "{}", "application/manifest+json"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // The first four bytes go into the name because two rows share the key /a.bin.
      return testing::case_name(info.index, info.param.key + " " + info.param.bytes.substr(0, 4));
    });

TEST(CatalogueContent, EveryPageBuildFileIsServedByteIdentical) {
  // Uses the real page build, not the fixture, since it is compared with the files on disk.
  const AppManifest manifest = build_manifest(generated::compiled_data());
  const Catalogue& catalogue = *manifest.catalogue;
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(QM_PAGE_DIST)) {
    if (!entry.is_regular_file()) continue;
    // generic_string() gives forward slashes on every platform, as catalogue keys have them.
    const std::string key = "/" + fs::relative(entry.path(), QM_PAGE_DIST).generic_string();
    on_disk.insert(key);
    const auto stored = catalogue.read(key);
    ASSERT_TRUE(stored.has_value()) << key;
    EXPECT_EQ(*stored, read_file(entry.path())) << key;
  }
  const auto keys = catalogue.keys();
  // The loop shows that each file is stored; equal sets also show the reverse, that no entry lacks
  // a file.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), on_disk);
  // Two empty sets would be equal too, so this makes sure that there was a page build to compare.
  EXPECT_TRUE(on_disk.contains("/index.html"));
}

TEST(CatalogueContent, TheProductMarksAreServedAsImagesNotAsTheHostPage) {
  const AppManifest manifest = build_manifest(generated::compiled_data());
  for (const char* path :
       {"/images/icons/icon-primary.svg", "/images/icons/quillmoor-icon-primary.svg",
        "/images/icons/quillmoor-icon-primary-transparent.svg", "/images/icons/quillmoor-icon-white.svg",
        "/images/icons/quillmoor-icon-white-transparent.svg",
        "/images/wordmarks/quillmoor-wordmark-primary.svg",
        "/images/wordmarks/quillmoor-wordmark-white.svg"}) {
    // An answer alone proves little, because an unknown path is answered with the host page. Key,
    // type and the opening "<svg " together show that the image itself was found.
    const auto answer = manifest.catalogue->serve(path);
    ASSERT_TRUE(answer.has_value()) << path;
    EXPECT_EQ(answer->key, path);
    EXPECT_EQ(answer->content_type, "image/svg+xml") << path;
    const std::string body(answer->body.begin(), answer->body.end());
    EXPECT_TRUE(body.starts_with("<svg ")) << path;
  }
}

TEST(CatalogueContent, CorruptStreamIsRefused) {
  const std::string text = "not brotli at all";
  // The span only refers to the characters of text, which must outlive it.
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                             text.size());
  // Undecodable input has to come back as an error result; an exception would fail the test.
  EXPECT_FALSE(brotli_decompress(bytes, 100).is_ok());
}

}  // namespace
}  // namespace qm
