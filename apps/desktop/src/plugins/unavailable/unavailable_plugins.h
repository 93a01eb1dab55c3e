// Granted command groups that this host does not offer: native menus, tray icons and images.
#pragma once

#include <vector>

#include "core/plugin/plugin_host.h"

namespace qm {

/// The plug-ins "menu", "tray" and "image". The page uses none of them; each granted command
/// answers a clear error instead of looking like a mistyped name: the macOS-only ones that they
/// are not supported on Linux, the others that this host has no native menus, tray icon or images.
[[nodiscard]] std::vector<Plugin> make_unavailable_plugins();

}  // namespace qm
