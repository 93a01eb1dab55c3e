// The host's plug-ins, registered in their fixed order, and the framework's own command groups.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/platform.h"
#include "core/plugin_host.h"

namespace qm {

/// Names of the plug-ins in registration order: links, file system, dialogs, updater, process.
inline constexpr std::string_view kPluginOrder[] = {"links", "fs", "dialog", "updater", "process"};

/// The framework's own command groups, registered after the plug-ins.
inline constexpr std::string_view kFrameworkGroups[] = {"app",       "event", "path", "window", "webview",
                                                        "resources", "menu",  "tray", "image"};

/// Finds a host script's source by name (e.g. from the compiled-in data).
using ScriptLookup = std::function<std::string(std::string_view name)>;

/// Registers every plug-in in order, then the framework's own groups.
void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts);

}  // namespace qm
