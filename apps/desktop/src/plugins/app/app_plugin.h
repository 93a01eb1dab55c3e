// The app plug-in: the application's name, version, identifier and package kind.
#pragma once

#include "core/plugin/plugin_host.h"
#include "platform/posix/environment.h"

namespace qm {

/// The plug-in "app": `name`, `version`, `framework_version` (the host's own layer ships inside the program,
/// so it is the program's version), `identifier` and `bundle_type` from the manifest and the package
/// mark in `env`. Its listeners exist only on mobile systems: `register_listener` and `remove_listener`
/// answer that they are not supported here.
[[nodiscard]] Plugin make_app_plugin(EnvLookup env = process_environment());

}  // namespace qm
