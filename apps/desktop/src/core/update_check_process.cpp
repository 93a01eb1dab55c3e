/*
 * Lets the page end or restart the program. The commands only read arguments and call the given
 * ProcessControl, so the real process calls stay in the system version and another control can
 * stand in for them.
 */
#include "core/update_check_process.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm {

ProcessControl system_process_control() {
  ProcessControl c;
  c.exit = [](int code) {
    std::fflush(nullptr);
    std::exit(code);
  };
  c.restart = [] {
    // execv discards buffered output along with the old process image, so it is flushed first.
    std::fflush(nullptr);
    // The program takes no arguments, so a restart is the program file started anew.
    char path[PATH_MAX] = {};
    // readlink adds no terminating null; the returned length marks the end of the path.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
      // Inside an AppImage the link names the program in the mounted image, so the variable is
      // preferred: it names the AppImage file itself, including one just replaced by an update.
      const char* appimage = std::getenv("APPIMAGE");
      const std::string program = appimage != nullptr && appimage[0] == '/'
                                      ? appimage
                                      : std::string(path, static_cast<std::size_t>(n));
      char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
      ::execv(program.c_str(), argv);
    }
    // Reached only if the path could not be read or execv failed, as a successful execv does not
    // return.
    std::exit(0);
  };
  return c;
}

Plugin make_process_plugin(ProcessControl control) {
  Plugin plugin("process");
  plugin.sync_command("exit", [control](const nlohmann::json& args) {
    // A missing code means 0; a present one must be an integer.
    int code = 0;
    if (args.is_object() && args.contains("code")) {
      const auto& c = args.at("code");
      if (!c.is_number_integer())
        return CommandResult::error("invalid args `code` for command `exit`: expected an integer");
      code = c.get<int>();
    }
    control.exit(code);
    // Answered only when the control returns, which the system one does not.
    return CommandResult::ok(nullptr);
  });
  plugin.sync_command("restart", [control](const nlohmann::json&) {
    control.restart();
    return CommandResult::ok(nullptr);
  });
  return plugin;
}

}  // namespace qm
