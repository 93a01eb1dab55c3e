// The updater plug-in: check, download, install and download_and_install over the manifest's settings.
#pragma once

#include "core/dispatcher_worker_pool.h"
#include "core/plugin_host.h"
#include "core/resource_table.h"

namespace qm {

/// The plug-in "updater", configured at set-up from the manifest's endpoints, key and version.
/// Found updates are closed through `resources` when given.
[[nodiscard]] Plugin make_updater_plugin(WorkerPool& pool = WorkerPool::shared(),
                                         const std::shared_ptr<ResourceOwners>& resources = nullptr);

}  // namespace qm
