/*
 * Registers two commands that pass straight to the functions in `ProcessControl`, which each
 * handler holds as its own copy.
 */
#include "plugins/process/process_plugin.h"

#include <climits>

#include "core/command/arguments.h"
#include "platform/posix/restart.h"

namespace qm {

ProcessControl system_process_control() { return {exit_program, restart_program}; }

Plugin make_process_plugin(const ProcessControl& control) {
  Plugin plugin("process");
  plugin.sync_command(
      "exit", answering([control](const nlohmann::json& args) -> nlohmann::json {
        // The limits are those of int, so the cast cannot change the code.
        control.exit(static_cast<int>(
            optional_integer_arg(args, "code", "an exit code", INT_MIN, INT_MAX).value_or(0)));
        return nullptr;
      }));
  plugin.sync_command("restart", [control](const nlohmann::json&) {
    control.restart();
    // Reached only when `restart` returns.
    return CommandResult::ok(nullptr);
  });
  return plugin;
}

}  // namespace qm
