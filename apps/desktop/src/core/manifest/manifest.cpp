/*
 * Turns the compiled-in configuration and tables into one AppManifest value. `build_manifest`
 * parses the JSON, copies its fields out, checks the version, then gathers assets and hashes into
 * a shared Catalogue. Scripts, icons and the catalogue keep views into the storage behind
 * `CompiledData`, so that storage must outlive the manifest.
 */
#include "core/manifest/manifest.h"

#include <algorithm>
#include <stdexcept>

#include "core/manifest/semver.h"

namespace qm {
namespace {

using nlohmann::json;

// `at` throws for an absent key, so label, url, title, width and height are mandatory. `value`
// falls back only when the key is absent and still throws on a wrong type. The fallbacks repeat
// the defaults in `WindowConfig`, so change both together.
WindowConfig window_from(const json& w) {
  WindowConfig c;
  c.label = w.at("label").get<std::string>();
  c.url = w.at("url").get<std::string>();
  c.title = w.at("title").get<std::string>();
  c.width = w.at("width").get<int>();
  c.height = w.at("height").get<int>();
  c.min_width = w.value("minWidth", 0);
  c.min_height = w.value("minHeight", 0);
  c.resizable = w.value("resizable", true);
  c.maximizable = w.value("maximizable", true);
  c.minimizable = w.value("minimizable", true);
  c.closable = w.value("closable", true);
  c.decorations = w.value("decorations", true);
  c.visible = w.value("visible", true);
  c.file_drop = w.value("fileDrop", true);
  return c;
}

}  // namespace

// Returns a view of the compiled-in source, not a copy; the first script of that name wins.
std::string_view AppManifest::host_script(std::string_view name) const {
  for (const auto& script : host_scripts) {
    if (script.name == name) return script.source;
  }
  throw std::runtime_error("no host script named " + std::string(name));
}

// The configuration also carries `build` (read by the build), `bundle` and `package` (the packaging's),
// and window keys such as `focus` and `zoomHotkeys` that this host's windows need not honour: the
// format has them, the host reads nothing from them.
AppManifest build_manifest(const CompiledData& data) {
  const json config = json::parse(data.config_json);
  AppManifest m;
  m.product_name = config.at("productName").get<std::string>();
  m.version = config.at("version").get<std::string>();
  m.identifier = config.at("identifier").get<std::string>();
  for (const auto& w : config.at("windows")) m.windows.push_back(window_from(w));
  // Only the check matters here: the parsed value is dropped and `m.version` keeps the text as
  // written.
  if (const auto version = parse_semver(m.version); !version.is_ok()) {
    throw std::runtime_error("invalid version " + m.version + ": " + version.error_message());
  }
  m.csp = config.at("security").at("csp").get<std::string>();
  const json& updater = config.at("plugins").at("updater");
  m.updater.endpoints = updater.at("endpoints").get<std::vector<std::string>>();
  m.updater.pubkey = updater.at("pubkey").get<std::string>();

  for (const auto& file : data.capabilities) m.capabilities.push_back(json::parse(file.text));

  m.host_scripts.assign(data.host_scripts.begin(), data.host_scripts.end());
  std::vector<std::string> script_hashes;
  for (const auto& script : data.host_scripts) script_hashes.emplace_back(script.hash);
  std::map<std::string, PolicyHashes, std::less<>> page_hashes;
  for (const auto& page : data.page_hashes) {
    // Plain assignment, so a later entry for the same page replaces an earlier one.
    page_hashes[std::string(page.page)] = {{page.script_hashes.begin(), page.script_hashes.end()},
                                           {page.style_hashes.begin(), page.style_hashes.end()}};
  }
  // `m.csp` must be filled by now, because the catalogue takes its own copy of the policy.
  m.catalogue = std::make_shared<const Catalogue>(
      data.assets, std::move(script_hashes), std::move(page_hashes), m.csp,
      std::vector<std::string>(data.first_screen_fonts.begin(), data.first_screen_fonts.end()));

  m.icons.assign(data.icons.begin(), data.icons.end());
  std::sort(m.icons.begin(), m.icons.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
  return m;
}

}  // namespace qm
