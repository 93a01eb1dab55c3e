// The file-system plug-in: the scoped file-system commands, on the worker pool.
#pragma once

#include "core/plugin/plugin_host.h"
#include "core/plugin/resource_table.h"
#include "core/plugin/worker_pool.h"

namespace qm {

/// The plug-in "fs". Its scope is bound at set-up to the manifest's permission sets and identifier;
/// before that every command answers that the scope is not ready. Its open files are closed through
/// `resources` when given.
[[nodiscard]] Plugin make_fs_plugin(WorkerPool& pool = WorkerPool::shared(),
                                    const std::shared_ptr<ResourceOwners>& resources = nullptr);

}  // namespace qm
