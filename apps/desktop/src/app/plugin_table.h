// What quillmoor registers, in what order: the plug-ins the page uses, then the host's own groups.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/backend/platform.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// Finds a host script's source by name (e.g. from the compiled-in data).
using ScriptLookup = std::function<std::string(std::string_view name)>;

/// Registers links, fs, dialog, updater and process, then the host's own groups (app, event, path,
/// window, webview, resources) and the granted groups it does not offer (menu, tray, image).
void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts);

}  // namespace qm
