// The links plug-in: opens web, mail and telephone addresses in the system's handler.
#pragma once

#include <string>
#include <string_view>

#include "core/platform.h"
#include "core/plugin_host.h"

namespace qm {

/// Whether `open` may hand this address to the system: web, mail or telephone addresses only.
[[nodiscard]] bool is_openable_address(std::string_view address);

/// The plug-in "links" with its command `open` ({path}) and the start-up script that routes
/// clicks on such links with target "_blank" to it.
[[nodiscard]] Plugin make_links_plugin(DesktopServices& services, std::string startup_script);

}  // namespace qm
