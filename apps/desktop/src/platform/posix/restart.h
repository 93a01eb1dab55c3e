// Ending the process, or replacing it with a fresh start of the same program.
#pragma once

namespace qm {

/// Flushes the output streams and ends the process with `code`.
[[noreturn]] void exit_program(int code);

/// Replaces the process with a new start of the program file ($APPIMAGE when the program runs
/// as an AppImage, else the running executable); ends with code 0 when that cannot be done.
[[noreturn]] void restart_program();

}  // namespace qm
