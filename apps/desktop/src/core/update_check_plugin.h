// The updater plug-in: check, download, install and download_and_install over the manifest's settings.
#pragma once

#include "core/dispatcher_worker_pool.h"
#include "core/plugin_host.h"

namespace qm {

/// The plug-in "updater", configured at set-up from the manifest's endpoints, key and version.
[[nodiscard]] Plugin make_updater_plugin(WorkerPool& pool = WorkerPool::shared());

}  // namespace qm
