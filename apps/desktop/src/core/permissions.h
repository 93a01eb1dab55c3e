// The enforced permission table: which plug-in commands the page may call, from which window and origin.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

/// Which pages a grant covers: pages the host serves from its own origin, or remote ones.
enum class ExecutionContext { Local, Remote };

/// One grant: a plug-in command (full name) for a window label in an execution context.
struct CommandGrant {
  std::string command;  ///< full name, "plugin:<plugin>|<command>"
  std::string window;   ///< window label the grant names
  ExecutionContext context = ExecutionContext::Local;
};

/// Resolved table of allowed and denied plug-in commands. Host commands are not governed by it.
class PermissionTable {
 public:
  /// `own_origin` is the host's own page origin (scheme and host, e.g. "quillmoor://app").
  PermissionTable(std::string own_origin, std::vector<CommandGrant> allowed,
                  std::vector<CommandGrant> denied = {});

  /// Resolves the permission sets of the configuration (an array of capability objects, as
  /// the manifest carries them): each grants its `commands` (plug-in → command names) to its
  /// `windows` in its `context` ("local" or "remote"); `denied` lists refusals the same way.
  /// Throws std::runtime_error on a malformed set, which ends start-up.
  [[nodiscard]] static PermissionTable from_capabilities(const nlohmann::json& capabilities,
                                                         std::string own_origin);

  /// nullopt when `full_command_name` may be called by `window_label` showing a page of
  /// `origin`; otherwise the refusal text "Command <name> not allowed by ACL".
  [[nodiscard]] std::optional<std::string> check(std::string_view window_label, std::string_view origin,
                                                 std::string_view full_command_name) const;

  /// True when `check` would allow the call.
  [[nodiscard]] bool allowed(std::string_view window_label, std::string_view origin,
                             std::string_view full_command_name) const {
    return !check(window_label, origin, full_command_name).has_value();
  }

  [[nodiscard]] const std::vector<CommandGrant>& allowed_commands() const { return allowed_; }

 private:
  [[nodiscard]] ExecutionContext context_of(std::string_view origin) const;

  std::string own_origin_;
  std::vector<CommandGrant> allowed_;
  std::vector<CommandGrant> denied_;
};

}  // namespace qm
