// The framework's application queries: name, version, identifier and package kind.
#pragma once

#include <string>
#include <string_view>

#include "core/path_scope_folders.h"
#include "core/plugin_host.h"

namespace qm {

/// The error of a granted command that this platform cannot offer: "<full name> is not supported on Linux".
[[nodiscard]] std::string not_supported_on_this_platform(std::string_view plugin, std::string_view command);

/// The plug-in "app": `name`, `version`, `framework_version` (the host layer ships inside the program,
/// so it is the program's version), `identifier` and `bundle_type` from the manifest and the package
/// mark in `env`. Its listeners exist only on mobile systems: `register_listener` and `remove_listener`
/// answer that they are not supported here.
[[nodiscard]] Plugin make_app_plugin(EnvLookup env = process_environment());

}  // namespace qm
