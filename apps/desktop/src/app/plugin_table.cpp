/*
 * Builds the plug-ins and adds them to the host in one fixed order, handing each the services,
 * worker pool or script it needs.
 */
#include "app/plugin_table.h"

#include <memory>

#include "core/plugin/resource_table.h"
#include "plugins/app/app_plugin.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/event/event_plugin.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/links/links_plugin.h"
#include "plugins/path/path_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/unavailable/unavailable_plugins.h"
#include "plugins/updater/updater_plugin.h"
#include "plugins/window/window_plugin.h"

namespace qm {

void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts) {
  // The fs, updater and resources plug-ins are all given this same object; a table made for each
  // would leave them with no common state.
  auto resources = std::make_shared<ResourceOwners>();
  host.add(make_links_plugin(services, scripts("links")));
  host.add(make_fs_plugin(WorkerPool::shared(), resources));
  host.add(make_dialog_plugin(services, scripts("dialog")));
  host.add(make_updater_plugin(WorkerPool::network(), resources));
  host.add(make_process_plugin());

  host.add(make_app_plugin());
  host.add(make_event_plugin(services));
  host.add(make_path_plugin());
  host.add(make_window_plugin(services));
  host.add(make_webview_plugin(services));
  host.add(make_resources_plugin(resources));
  // Taken by non-const reference so that each plug-in can be moved into the host rather than
  // copied.
  for (auto& plugin : make_unavailable_plugins()) host.add(std::move(plugin));
}

}  // namespace qm
