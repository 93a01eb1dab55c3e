/*
 * Assembles the host and runs the backend's event loop on it. The manifest has to exist before the
 * host commands, the plug-in set-up and the permission table, which are made from it in that order
 * and end in the bridge. Requests and page loads then come back from the backend through the
 * callbacks in the wiring.
 */
#include "core/startup/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "core/bridge/origin.h"
#include "core/bridge/permissions.h"
#include "platform/posix/sized_thread.h"

namespace qm {
void fail_startup(std::string_view message) {
  // The precision bounds the print to the view, which need not be null-terminated.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(kStartupFailureExitCode);
}

AppManifest build_manifest_on_thread(const std::function<AppManifest()>& build, std::size_t stack_bytes) {
  std::optional<AppManifest> manifest;
  // The lambda writes to the local manifest by reference, so it has to be finished before the
  // optional is read below. A throwing build ends the process inside it, so a successful run
  // leaves the optional filled.
  const auto made = run_on_sized_thread("manifest", stack_bytes, [&] {
    try {
      manifest = build();
    } catch (...) {
      // No unwinding past this point: the process ends here, as a failed start-up.
      fail_startup(kManifestPanicMessage);
    }
  });
  if (!made.is_ok()) fail_startup("unable to create thread with 8MiB stack: " + made.error_message());
  return std::move(*manifest);
}

std::unique_ptr<AssembledHost> assemble_host(DesktopServices& services, const StartupSteps& steps) {
  auto host = std::make_unique<AssembledHost>();
  steps.register_plugins(host->plugins, services);
  host->manifest = build_manifest_on_thread(steps.build_manifest);
  try {
    HostCommandRouter host_commands =
        steps.host_commands ? steps.host_commands(host->manifest) : HostCommandRouter{};
    host->plugins.setup(host->manifest);
    // The bridge takes over the permission table and gets a way to move work to the backend's
    // request thread. That callback only borrows the services, which therefore must outlive the
    // host; start keeps to this, as its host is a local and the platform belongs to the caller.
    host->bridge = std::make_unique<Bridge>(
        host->plugins, std::move(host_commands),
        PermissionTable::from_capabilities(host->manifest.capabilities, std::string(kAppOrigin)),
        [&services](std::function<void()> task) { services.run_on_request_thread(std::move(task)); });
  } catch (const std::exception& e) {
    fail_startup(std::string("error while running quillmoor: ") + e.what());
  }
  // Raw pointers into the heap object: passing the unique_ptr on is fine, moving the object's
  // contents elsewhere would leave them dangling.
  host->wiring.manifest = &host->manifest;
  host->wiring.startup_scripts = host->plugins.startup_scripts();
  host->wiring.on_bridge_request = [bridge = host->bridge.get()](const RequestSender& sender,
                                                                 std::string_view message, Reply reply) {
    bridge->handle(sender, message, std::move(reply));
  };
  host->wiring.on_page_load = [plugins = &host->plugins](std::string_view window) {
    plugins->page_loaded(window);
  };
  return host;
}

void start(Platform& platform, const StartupSteps& steps) {
  const auto host = assemble_host(platform, steps);
  std::optional<std::string> error;
  try {
    const auto ran = platform.run(host->wiring);
    if (!ran.is_ok()) error = ran.error_message();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Does not return, so after a failed run the host is not destroyed; the process simply ends.
  if (error) fail_startup("error while running quillmoor: " + *error);
}

}  // namespace qm
