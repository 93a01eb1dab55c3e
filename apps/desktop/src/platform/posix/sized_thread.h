// A thread with a stack of a chosen size, for work whose frames outgrow the default.
#pragma once

#include <cstddef>
#include <functional>

#include "core/command/result.h"

namespace qm {

/// Runs `body` on a new thread named `name` with `stack_bytes` of stack and waits for it.
/// Fails with the system's reason when the thread cannot be made; `body` must not throw.
[[nodiscard]] Result<void> run_on_sized_thread(const char* name, std::size_t stack_bytes,
                                               const std::function<void()>& body);

}  // namespace qm
