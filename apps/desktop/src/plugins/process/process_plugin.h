// The process plug-in: `exit` with a code and `restart` (how an installed update takes effect).
#pragma once

#include <functional>

#include "core/plugin/plugin_host.h"

namespace qm {

/// How the process ends or starts again; replaceable so tests never end the test run.
struct ProcessControl {
  std::function<void(int code)> exit;
  std::function<void()> restart;
};

/// Ends the process with `code`, or replaces it with a fresh start of the same program file.
[[nodiscard]] ProcessControl system_process_control();

/// The plug-in "process": `exit` ({code?}, default 0) and `restart`.
[[nodiscard]] Plugin make_process_plugin(const ProcessControl& control = system_process_control());

}  // namespace qm
