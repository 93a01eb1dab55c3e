/*
 * Builds the plug-in whose one command closes a resource by id through the shared owners,
 * answering null or an error text.
 */
#include "core/resource_table.h"

#include <string>

namespace qm {

Plugin make_resources_plugin(std::shared_ptr<const ResourceOwners> owners) {
  Plugin plugin("resources");
  plugin.sync_command("close", [owners](const nlohmann::json& args) {
    const auto rid = args.is_object() ? args.find("rid") : args.end();
    // Checked as 64 bits before narrowing: 4294967297 would otherwise wrap to 1 and close another
    // resource.
    if (rid == args.end() || !rid->is_number_integer() || rid->get<std::int64_t>() < 0 ||
        rid->get<std::int64_t>() > UINT32_MAX)
      return CommandResult::error("invalid args `rid`: expected a resource id");
    if (!owners->close(rid->get<std::uint32_t>()))
      return CommandResult::error("resource id " + std::to_string(rid->get<std::uint64_t>()) + " is invalid");
    return CommandResult::ok(nullptr);
  });
  return plugin;
}

}  // namespace qm
