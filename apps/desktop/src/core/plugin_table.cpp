#include "core/plugin_table.h"

#include "core/dialog_plugin.h"
#include "core/links_plugin.h"
#include "core/path_scope_fs_plugin.h"
#include "core/update_check_plugin.h"
#include "core/update_check_process.h"

namespace qm {

void register_plugins(PluginHost& host, DesktopServices& services, const ScriptLookup& scripts) {
  host.add(make_links_plugin(services, scripts("links")));
  host.add(make_fs_plugin());
  host.add(make_dialog_plugin(services, scripts("dialog")));
  host.add(make_updater_plugin());
  host.add(make_process_plugin());
}

}  // namespace qm
