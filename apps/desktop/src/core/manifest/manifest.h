// The application manifest: the one value, built at start from compiled-in data, that says what the host is.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/page/catalogue.h"
#include "core/page/compiled_data.h"

namespace qm {

/// Settings of one window and its web view.
struct WindowConfig {
  std::string label;
  std::string url;  ///< page of the host's own origin, relative to its root
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool file_drop = true;  ///< files dropped from outside are read by the host and handed to the page
};

/// The updater plug-in's settings.
struct UpdaterConfig {
  std::vector<std::string> endpoints;  ///< address patterns with {{target}}, {{arch}}, {{current_version}}
  std::string pubkey;                  ///< base64 of the minisign public-key file
  std::string ca_file;  ///< trust anchors (PEM) in place of the system's; only test builds set it
};

/// Everything the host needs, compiled in; built once and never changed.
struct AppManifest {
  std::string product_name;
  std::string version;     ///< as the configuration writes it, checked to be a semantic version
  std::string identifier;  ///< reverse-domain name ending in ".desktop"; names the user's data folders
  std::vector<WindowConfig> windows;
  std::string csp;
  UpdaterConfig updater;
  nlohmann::json capabilities = nlohmann::json::array();  ///< the permission sets as written
  std::shared_ptr<const Catalogue> catalogue;
  std::vector<CompiledScript> host_scripts;
  std::vector<CompiledIcon> icons;  ///< window icons, smallest first

  /// The host script of that name; throws when the build carries none.
  [[nodiscard]] std::string_view host_script(std::string_view name) const;
};

/// Builds the manifest from the compiled-in data. Throws std::runtime_error when a compiled-in
/// value does not parse (the version, a window), which ends start-up.
[[nodiscard]] AppManifest build_manifest(const CompiledData& data);

}  // namespace qm
