// The links plug-in: opens web, mail and telephone addresses in the system's handler.
#pragma once

#include <string>

#include "core/backend/platform.h"
#include "core/page/openable_address.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// The plug-in "links" with its command `open` ({path}; only addresses `is_openable_address` admits)
/// and the start-up script that routes clicks on such links with target "_blank" to it.
[[nodiscard]] Plugin make_links_plugin(DesktopServices& services, std::string startup_script);

}  // namespace qm
