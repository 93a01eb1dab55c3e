/*
 * Resolves the configuration's permission sets into two flat lists of grants, allowed and denied,
 * and answers for a given call whether its sender may make it. Loading runs through
 * from_capabilities and add_grants and throws on malformed input, so a table exists once its whole
 * configuration has been read. check then reads those lists without changing them and reports a
 * refusal as a failed Result, not an exception.
 */
#include "core/bridge/permissions.h"

#include <algorithm>
#include <stdexcept>

#include "core/bridge/origin.h"
#include "core/command/messages.h"
#include "core/command/names.h"

namespace qm {
namespace {

using nlohmann::json;

[[noreturn]] void malformed(const std::string& what) {
  throw std::runtime_error("invalid permission set: " + what);
}

// Throws at the first bad entry, so callers never see a partial list. An empty array is valid: a
// set with empty `windows` grants nothing.
std::vector<std::string> string_list(const json& value, const std::string& what) {
  if (!value.is_array()) malformed(what + " must be a list of names");
  std::vector<std::string> out;
  for (const auto& v : value) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      malformed(what + " must hold non-empty names");
    out.push_back(v.get<std::string>());
  }
  return out;
}

/// Appends a grant per (plug-in command, window) of `commands`, an object plug-in → command names.
void add_grants(const json& commands, const std::vector<std::string>& windows, ExecutionContext context,
                std::vector<CommandGrant>& out) {
  if (!commands.is_object()) malformed("`commands` must map plug-in names to command lists");
  for (const auto& [plugin, names] : commands.items()) {
    for (const auto& command : string_list(names, "`commands." + plugin + "`")) {
      const std::string full = plugin_command_name(plugin, command);
      // Parsing the joined name back catches an empty plug-in key: "" with "open" gives
      // "plugin:|open", whose bar sits at position 0.
      if (!parse_plugin_command_name(full)) malformed("bad command name " + full);
      // Two commands and three windows make six entries. Duplicates do no harm, since check asks
      // whether any entry matches.
      for (const auto& window : windows) out.push_back({full, window, context});
    }
  }
}

}  // namespace

PermissionTable::PermissionTable(std::string own_origin, std::vector<CommandGrant> allowed,
                                 std::vector<CommandGrant> denied)
    : own_origin_(std::move(own_origin)), allowed_(std::move(allowed)), denied_(std::move(denied)) {}

PermissionTable PermissionTable::from_capabilities(const json& capabilities, std::string own_origin) {
  if (!capabilities.is_array()) malformed("expected a list of permission sets");
  std::vector<CommandGrant> allowed;
  std::vector<CommandGrant> denied;
  for (const auto& set : capabilities) {
    if (!set.is_object()) malformed("a permission set must be an object");
    const auto windows = string_list(set.value("windows", json::array()), "`windows`");
    const std::string context = set.value("context", "local");
    if (context != "local" && context != "remote") malformed("`context` must be \"local\" or \"remote\"");
    const auto ctx = context == "local" ? ExecutionContext::Local : ExecutionContext::Remote;
    // Both lists take this set's windows and context, so a refusal reaches no further than the set
    // that states it.
    add_grants(set.value("commands", json::object()), windows, ctx, allowed);
    add_grants(set.value("denied", json::object()), windows, ctx, denied);
  }
  return PermissionTable(std::move(own_origin), std::move(allowed), std::move(denied));
}

ExecutionContext PermissionTable::context_of(std::string_view origin) const {
  // Exact comparison: a look-alike such as "quillmoor://app.evil" is remote.
  return origin == own_origin_ ? ExecutionContext::Local : ExecutionContext::Remote;
}

Result<void> PermissionTable::check(const RequestSender& sender, std::string_view command_name) const {
  const bool trusted_sender =
      sender.window == kMainWindow && sender.origin == own_origin_ && sender.frame == SenderFrame::Top;
  if (!trusted_sender) return fail(command_not_allowed(command_name));
  // Host commands carry their plain name and are not governed by grants.
  if (!parse_plugin_command_name(command_name)) return {};
  // Past the sender rule the origin equals own_origin_, so this is Local and grants for remote
  // pages cannot match.
  const ExecutionContext ctx = context_of(sender.origin);
  auto hit = [&](const CommandGrant& g) {
    return g.command == command_name && g.window == sender.window && g.context == ctx;
  };
  // Both lists are searched in full, so a refusal wins over a grant wherever either stands in the
  // configuration.
  const bool is_denied = std::any_of(denied_.begin(), denied_.end(), hit);
  const bool is_allowed = std::any_of(allowed_.begin(), allowed_.end(), hit);
  if (is_allowed && !is_denied) return {};
  return fail(command_not_allowed(command_name));
}

}  // namespace qm
