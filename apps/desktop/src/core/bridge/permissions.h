// The enforced permission table: the one place that decides whether a sender may call a command.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// Which frame of a view sent a bridge request.
enum class SenderFrame { Top, Child };

/// Where a bridge request came from, as the backend saw it (never as the page claims it).
struct RequestSender {
  std::string window;  ///< label of the window whose view sent it
  std::string origin;  ///< origin of the page loaded in that view's top frame
  SenderFrame frame = SenderFrame::Top;
};

/// Which pages a grant covers: pages the host serves from its own origin, or remote ones.
enum class ExecutionContext { Local, Remote };

/// One grant: a plug-in command (full name) for a window label in an execution context.
struct CommandGrant {
  std::string command;  ///< full name, "plugin:<plugin>|<command>"
  std::string window;   ///< window label the grant names
  ExecutionContext context = ExecutionContext::Local;
};

/// Resolved table of allowed and denied plug-in commands, and the rule before every grant: only the
/// top frame of the host's own origin in the window `main` calls anything, host commands included.
class PermissionTable {
 public:
  /// `own_origin` is the host's own page origin (scheme and host, e.g. "quillmoor://app").
  PermissionTable(std::string own_origin, std::vector<CommandGrant> allowed,
                  std::vector<CommandGrant> denied = {});

  /// Resolves the permission sets of the configuration (an array of capability objects, as
  /// the manifest carries them): each grants its `commands` (plug-in → command names) to its
  /// `windows` in its `context` ("local" or "remote"); `denied` lists refusals the same way.
  /// Grants to other windows or remote pages are read, since the format has them, but the rule
  /// above refuses every such sender. Throws std::runtime_error on a malformed set, which ends start-up.
  [[nodiscard]] static PermissionTable from_capabilities(const nlohmann::json& capabilities,
                                                         std::string own_origin);

  /// Whether `sender` may call `command_name`: a plug-in command ("plugin:<plugin>|<command>") needs a
  /// grant and no refusal; a host command (a plain name) only the rule. Fails with
  /// "Command <name> not allowed by ACL".
  [[nodiscard]] Result<void> check(const RequestSender& sender, std::string_view command_name) const;

  /// True when `check` would allow the call.
  [[nodiscard]] bool allowed(const RequestSender& sender, std::string_view command_name) const {
    return check(sender, command_name).is_ok();
  }

  [[nodiscard]] const std::vector<CommandGrant>& allowed_commands() const { return allowed_; }

 private:
  [[nodiscard]] ExecutionContext context_of(std::string_view origin) const;

  std::string own_origin_;
  std::vector<CommandGrant> allowed_;
  std::vector<CommandGrant> denied_;
};

}  // namespace qm
