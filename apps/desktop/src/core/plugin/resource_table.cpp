/*
 * Builds the plug-in whose one command closes a resource by id: the id is read from the arguments,
 * offered to the owners in turn, and refused with an ArgumentError when none holds it.
 */
#include "core/plugin/resource_table.h"

#include "core/command/arguments.h"

namespace qm {

Plugin make_resources_plugin(const std::shared_ptr<const ResourceOwners>& owners) {
  Plugin plugin("resources");
  plugin.sync_command("close", answering([owners](const nlohmann::json& args) -> nlohmann::json {
                        const std::uint32_t rid = resource_id_arg(args);
                        if (!owners->close(rid)) throw ArgumentError(invalid_resource_id(rid));
                        return nullptr;
                      }));
  return plugin;
}

}  // namespace qm
