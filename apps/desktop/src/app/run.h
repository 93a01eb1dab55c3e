// The program's start-up routine.
#pragma once

namespace qm {

/// Starts quillmoor: plug-ins, host commands, the manifest on its own thread, the window `main`
/// and the event loop. Returns when the window is closed; a failed start-up ends the process (101).
void run();

}  // namespace qm
