// The host's plug-ins, registered in their fixed order.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/platform.h"
#include "core/plugin_host.h"

namespace qm {

/// Names of the plug-ins in registration order: links, file system, dialogs, updater, process.
inline constexpr std::string_view kPluginOrder[] = {"links", "fs", "dialog", "updater", "process"};

/// Finds a host script's source by name (e.g. from the compiled-in data).
using ScriptLookup = std::function<std::string(std::string_view name)>;

/// Registers every plug-in in order. Plug-ins whose commands are added elsewhere are registered
/// by name so that the order and the start-up scripts stay fixed here.
void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts);

}  // namespace qm
