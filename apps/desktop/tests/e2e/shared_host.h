// One host per e2e test process, started on first use.
#pragma once

#include <string>

#include "e2e/harness.h"

namespace qm::e2e {

/// The process's host, started on first call; its test home is the process's temporary home.
Host& shared_host();
/// Paths of the process's temporary home.
TestHome current_home();
/// Every address the system's handler was given so far, one a line (the home's stand-in browser).
std::string opened_addresses();
/// Ends the shared host, if one was started.
void close_shared_host();

}  // namespace qm::e2e
