/*
 * Keeps the process's Host in a function-local static, built on demand, and derives the test
 * home's paths from HOME on each call.
 */
#include "e2e/shared_host.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace qm::e2e {
namespace {
std::unique_ptr<Host>& slot() {
  static std::unique_ptr<Host> host;
  return host;
}
}  // namespace

Host& shared_host() {
  if (!slot()) slot() = std::make_unique<Host>();
  return *slot();
}

TestHome current_home() {
  const std::string root = std::getenv("HOME");
  return {root, root + "/data", root + "/config", root + "/cache", root + "/Downloads", root + "/opened.txt"};
}

std::string opened_addresses() {
  std::ifstream in(current_home().opened_log);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Destroys the Host now instead of at static destruction; a later shared_host() would build a new
// one.
void close_shared_host() { slot().reset(); }

}  // namespace qm::e2e
