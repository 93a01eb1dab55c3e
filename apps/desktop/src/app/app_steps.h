// What this program registers and compiles in: the pieces handed to the start-up sequence.
#pragma once

#include "core/startup/startup.h"

namespace qm {

/// The start-up steps of quillmoor: its plug-ins in order, its host commands, its compiled-in manifest.
[[nodiscard]] StartupSteps app_startup_steps();

}  // namespace qm
