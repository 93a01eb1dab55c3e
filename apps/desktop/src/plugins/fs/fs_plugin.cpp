#include "plugins/fs/fs_plugin.h"

#include <memory>

#include "core/manifest/manifest.h"
#include "plugins/fs/scoped_file_system.h"

namespace qm {

Plugin make_fs_plugin(WorkerPool& pool, const std::shared_ptr<ResourceOwners>& resources) {
  // Set once at set-up, before any window exists; read from workers afterwards.
  auto files = resource_owner_slot<ScopedFileSystem>(resources);
  Plugin plugin("fs");
  plugin.on_setup([files](const AppManifest& manifest) {
    *files = std::make_shared<ScopedFileSystem>(
        PathScope(scope_entries_from_capabilities(manifest.capabilities),
                  resolve_scope_folders(process_environment(), manifest.identifier)));
  });
  // A page that loads again starts with nothing open; what the one before held is released.
  plugin.on_page_load([files](std::string_view) {
    if (auto fs = *files) fs->close_all();
  });
  for (auto name : ScopedFileSystem::command_names()) {
    plugin.command(std::string(name), [files, &pool, name](const nlohmann::json& args, Reply reply) {
      auto fs = *files;
      if (!fs) {
        reply(CommandResult::error("the file-system scope is not set up"));
        return;
      }
      // File input and output stays off the main thread.
      pool.submit([fs, name, args, reply = std::move(reply)] { reply(fs->call(name, args)); });
    });
  }
  return plugin;
}

}  // namespace qm
