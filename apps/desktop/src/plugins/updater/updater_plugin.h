// The updater plug-in: check, download, install and download_and_install over the manifest's settings.
#pragma once

#include "core/plugin/plugin_host.h"
#include "core/plugin/resource_table.h"
#include "core/plugin/worker_pool.h"

namespace qm {

/// The plug-in "updater", configured at set-up from the manifest's endpoints, key and version.
/// Found updates are closed through `resources` when given.
[[nodiscard]] Plugin make_updater_plugin(WorkerPool& pool = WorkerPool::network(),
                                         const std::shared_ptr<ResourceOwners>& resources = nullptr);

}  // namespace qm
