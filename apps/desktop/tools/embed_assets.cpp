// Build step: compiles the page build output, the host configuration, the permission sets, the
// host's own scripts and the icons into one C++ source. Page files are stored as one Brotli
// stream each; script policy hashes are computed here from the very text that gets injected.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dist, config, capabilities, scripts, icons, link_rule, out;
  std::string name_space = "qm::generated";
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "embed_assets: " << message << "\n";
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sha256_source(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    die("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Octal escapes are always three digits, so a following digit can never join them.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  std::size_t column = 0;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
      column += 1;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
      column += 4;
    }
    if (column >= 120) {
      out += "\"\n\"";
      column = 0;
    }
  }
  return out + "\"";
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Inline <script> (without src) and <style> bodies of an HTML page, for its policy hashes.
std::vector<std::string> inline_blocks(const std::string& html, const std::string& tag) {
  std::vector<std::string> blocks;
  const std::string low = lower(html);
  std::size_t at = 0;
  while ((at = low.find("<" + tag, at)) != std::string::npos) {
    const char after = at + tag.size() + 1 < low.size() ? low[at + tag.size() + 1] : '>';
    const std::size_t open_end = low.find('>', at);
    if (open_end == std::string::npos) break;
    if (after != '>' && !std::isspace(static_cast<unsigned char>(after))) {
      at = open_end;
      continue;
    }
    const std::string open_tag = low.substr(at, open_end - at);
    const std::size_t close = low.find("</" + tag, open_end);
    if (close == std::string::npos) break;
    const bool external = tag == "script" && open_tag.find(" src") != std::string::npos;
    if (!external) blocks.push_back(html.substr(open_end + 1, close - open_end - 1));
    at = close;
  }
  return blocks;
}

std::vector<fs::path> sorted_files(const fs::path& dir, const std::string& extension, bool recursive) {
  std::vector<fs::path> files;
  if (!fs::exists(dir)) return files;
  auto add = [&](const fs::directory_entry& e) {
    if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
      files.push_back(e.path());
  };
  if (recursive) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) add(e);
  } else {
    for (const auto& e : fs::directory_iterator(dir)) add(e);
  }
  std::sort(files.begin(), files.end());
  return files;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--dist")
      o.dist = value;
    else if (key == "--config")
      o.config = value;
    else if (key == "--capabilities")
      o.capabilities = value;
    else if (key == "--scripts")
      o.scripts = value;
    else if (key == "--icons")
      o.icons = value;
    else if (key == "--link-rule")
      o.link_rule = value;
    else if (key == "--out")
      o.out = value;
    else if (key == "--namespace")
      o.name_space = value;
    else
      die("unknown option " + key);
  }
  if (o.dist.empty() || o.config.empty() || o.scripts.empty() || o.out.empty()) {
    die("usage: embed_assets --dist DIR --config FILE --scripts DIR [--capabilities DIR] [--icons DIR] "
        "[--link-rule FILE] [--namespace NS] --out FILE");
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  if (!fs::exists(o.dist / "index.html")) {
    die("the page build output " + o.dist.string() +
        " has no index.html; build the page first: (cd web && npx vite build)");
  }
  std::ostringstream out;
  out << "// Generated by tools/embed_assets.cpp at build time. Do not edit.\n"
      << "#include \"core/page/compiled_data.h\"\n\n#include <array>\n\nnamespace " << o.name_space
      << " {\nnamespace {\n"
      << "using namespace std::string_view_literals;\n\n";

  const std::string config = read_file(o.config);
  if (!nlohmann::json::accept(config)) die(o.config.string() + " is not valid JSON");
  out << "constexpr std::string_view kConfig = " << literal(config) << "sv;\n\n";

  std::vector<std::pair<std::string, std::string>> capabilities;
  for (const auto& file : sorted_files(o.capabilities, ".json", false)) {
    const std::string text = read_file(file);
    if (!nlohmann::json::accept(text)) die(file.string() + " is not valid JSON");
    capabilities.emplace_back(file.filename().string(), text);
  }
  out << "constexpr std::array<qm::CompiledText, " << capabilities.size() << "> kCapabilities{{\n";
  for (const auto& [name, text] : capabilities)
    out << "  {" << literal(name) << "sv, " << literal(text) << "sv},\n";
  out << "}};\n\n";

  // The page's link rule (which schemes a click may open) goes into the host's link script, so
  // the two decide alike; a script that asks for it without one given stops the build.
  const std::string link_rule = o.link_rule.empty() ? std::string() : read_file(o.link_rule);
  if (!o.link_rule.empty() && !nlohmann::json::accept(link_rule))
    die(o.link_rule.string() + " is not valid JSON");
  const auto with_link_rule = [&](std::string text, const fs::path& file) {
    static constexpr std::string_view kToken = "__QM_LINK_RULE__";
    for (auto at = text.find(kToken); at != std::string::npos;
         at = text.find(kToken, at + link_rule.size())) {
      if (link_rule.empty()) die(file.string() + " needs the page's link rule: pass --link-rule FILE");
      text.replace(at, kToken.size(), link_rule);
    }
    return text;
  };

  const auto scripts = sorted_files(o.scripts, ".js", false);
  if (scripts.empty()) die("no host scripts in " + o.scripts.string());
  out << "constexpr std::array<qm::CompiledScript, " << scripts.size() << "> kScripts{{\n";
  for (const auto& file : scripts) {
    const std::string text = with_link_rule(read_file(file), file);
    out << "  {" << literal(file.stem().string()) << "sv, " << literal(text) << "sv, "
        << literal(sha256_source(text)) << "sv},\n";
  }
  out << "}};\n\n";

  std::vector<std::string> asset_rows, page_rows;
  int index = 0;
  for (const auto& file : sorted_files(o.dist, "", true)) {
    const std::string bytes = read_file(file);
    const std::string key = "/" + fs::relative(file, o.dist).generic_string();
    const std::string packed = brotli(bytes);
    const std::string id = std::to_string(index++);
    out << "const unsigned char kAsset" << id << "[] = " << literal(packed) << ";\n";
    asset_rows.push_back("  {" + literal(key) + "sv, {kAsset" + id + ", " + std::to_string(packed.size()) +
                         "}, " + std::to_string(bytes.size()) + "},\n");
    if (key.ends_with(".html")) {
      const auto scripts_in = inline_blocks(bytes, "script");
      const auto styles_in = inline_blocks(bytes, "style");
      out << "constexpr std::array<std::string_view, " << scripts_in.size() << "> kPageScripts" << id << "{{";
      for (const auto& s : scripts_in) out << literal(sha256_source(s)) << "sv, ";
      out << "}};\nconstexpr std::array<std::string_view, " << styles_in.size() << "> kPageStyles" << id
          << "{{";
      for (const auto& s : styles_in) out << literal(sha256_source(s)) << "sv, ";
      out << "}};\n";
      page_rows.push_back("  {" + literal(key) + "sv, kPageScripts" + id + ", kPageStyles" + id + "},\n");
    }
  }
  out << "\nconst std::array<qm::CompiledAsset, " << asset_rows.size() << "> kAssets{{\n";
  for (const auto& row : asset_rows) out << row;
  out << "}};\n\nconst std::array<qm::CompiledPageHashes, " << page_rows.size() << "> kPages{{\n";
  for (const auto& row : page_rows) out << row;
  out << "}};\n\n";

  // The page build lists the fonts its first screen draws; the host page's answer preloads them.
  std::vector<std::string> first_screen_fonts;
  if (const fs::path list = o.dist / "first-screen.json"; fs::exists(list)) {
    const auto fonts = nlohmann::json::parse(read_file(list), nullptr, false);
    if (!fonts.is_object() || !fonts.value("fonts", nlohmann::json::array()).is_array())
      die(list.string() + " is not {\"fonts\": [paths]}");
    for (const auto& font : fonts.value("fonts", nlohmann::json::array())) {
      const std::string path = font.is_string() ? font.get<std::string>() : std::string();
      if (!path.starts_with("/") || !fs::is_regular_file(o.dist / path.substr(1)))
        die(list.string() + " names " + font.dump() + ", which is no file of the page build");
      first_screen_fonts.push_back(path);
    }
  }
  out << "constexpr std::array<std::string_view, " << first_screen_fonts.size() << "> kFirstScreenFonts{{";
  for (const auto& path : first_screen_fonts) out << literal(path) << "sv, ";
  out << "}};\n\n";

  std::vector<std::string> icon_rows;
  for (const auto& file : sorted_files(o.icons, ".png", false)) {
    const std::string stem = file.stem().string();  // "32x32"
    const auto x = stem.find('x');
    if (x == std::string::npos || stem.substr(0, x) != stem.substr(x + 1)) continue;
    const std::string id = std::to_string(icon_rows.size());
    const std::string bytes = read_file(file);
    out << "const unsigned char kIcon" << id << "[] = " << literal(bytes) << ";\n";
    icon_rows.push_back("  {" + stem.substr(0, x) + ", {kIcon" + id + ", " + std::to_string(bytes.size()) +
                        "}},\n");
  }
  out << "const std::array<qm::CompiledIcon, " << icon_rows.size() << "> kIcons{{\n";
  for (const auto& row : icon_rows) out << row;
  out << "}};\n\n}  // namespace\n\n"
      << "const qm::CompiledData& compiled_data() {\n"
      << "  static const qm::CompiledData data{kConfig, kCapabilities, kAssets, kScripts, kPages, kIcons, "
      << "kFirstScreenFonts};\n"
      << "  return data;\n}\n\n}  // namespace " << o.name_space << "\n";

  fs::create_directories(o.out.parent_path());
  std::ofstream(o.out, std::ios::binary) << out.str();
  return 0;
}
