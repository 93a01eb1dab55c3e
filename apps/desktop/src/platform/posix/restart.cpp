#include "platform/posix/restart.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm {

void exit_program(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

void restart_program() {
  std::fflush(nullptr);
  // The program takes no arguments, so a restart is the program file started anew.
  char path[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    const char* appimage = std::getenv("APPIMAGE");
    const std::string program =
        appimage != nullptr && appimage[0] == '/' ? appimage : std::string(path, static_cast<std::size_t>(n));
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
  }
  std::exit(0);
}

}  // namespace qm
