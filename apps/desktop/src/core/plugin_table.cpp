/*
 * Fills the host with its plug-ins in the order that set-up steps, page-load steps and start-up
 * scripts later follow. One ResourceOwners object ties three of them together: the file and
 * updater plug-ins receive it, and the resources plug-in closes ids through it.
 */
#include "core/plugin_table.h"

#include <memory>

#include "core/app_plugin.h"
#include "core/dialog_plugin.h"
#include "core/event_plugin.h"
#include "core/links_plugin.h"
#include "core/path_plugin.h"
#include "core/path_scope_fs_plugin.h"
#include "core/resource_table.h"
#include "core/unavailable_plugins.h"
#include "core/update_check_plugin.h"
#include "core/update_check_process.h"
#include "core/window_plugin.h"

namespace qm {

void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts) {
  auto resources = std::make_shared<ResourceOwners>();
  host.add(make_links_plugin(services, scripts("links")));
  host.add(make_fs_plugin(WorkerPool::shared(), resources));
  host.add(make_dialog_plugin(services, scripts("dialog")));
  host.add(make_updater_plugin(WorkerPool::shared(), resources));
  host.add(make_process_plugin());

  host.add(make_app_plugin());
  host.add(make_event_plugin(services));
  host.add(make_path_plugin());
  host.add(make_window_plugin(services));
  host.add(make_webview_plugin(services));
  host.add(make_resources_plugin(resources));
  // A repeated plug-in name is refused by the host, so these must not reuse a name registered
  // above.
  for (auto& plugin : make_unavailable_plugins()) host.add(std::move(plugin));
}

}  // namespace qm
