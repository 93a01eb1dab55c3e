/*
 * Takes the host from nothing to a running event loop. Plug-ins are registered first, then the
 * manifest is built on a thread with a large stack, and from it come the host commands, the
 * plug-in set-up and the permission table behind the bridge. The backend sees the result only
 * through the wiring, whose callbacks lead back into the bridge and the plug-ins.
 */
#include "core/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "core/origin.h"
#include "core/permissions.h"

namespace qm {
namespace {

// Lives on the starting thread's stack and is lent to the manifest thread, so the starter must
// join before it reads the result or returns.
struct ManifestJob {
  const std::function<AppManifest()>* build;
  std::optional<AppManifest> result;
};

void* build_manifest_thread(void* arg) {
  auto* job = static_cast<ManifestJob*>(arg);
  pthread_setname_np(pthread_self(), "manifest");
  try {
    job->result = (*job->build)();
  } catch (...) {
    // No unwinding past this point: the process ends here, as a failed start-up.
    fail_startup(kManifestPanicMessage);
  }
  return nullptr;
}

}  // namespace

void fail_startup(std::string_view message) {
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  // Runs no static destructors or exit handlers, so other threads are not waited for.
  std::_Exit(kStartupFailureExitCode);
}

AppManifest build_manifest_on_thread(const std::function<AppManifest()>& build, std::size_t stack_bytes) {
  ManifestJob job{&build, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int error = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  // The pthread calls return their error instead of setting errno. A refused stack size skips the
  // creation and is reported by the same message.
  if (error == 0) error = pthread_create(&thread, &attr, build_manifest_thread, &job);
  pthread_attr_destroy(&attr);
  if (error != 0)
    fail_startup(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  // Filled by now: a build that throws ends the process before the join returns.
  return std::move(*job.result);
}

std::unique_ptr<AssembledHost> assemble_host(DesktopServices& services, const StartupSteps& steps) {
  auto host = std::make_unique<AssembledHost>();
  steps.register_plugins(host->plugins, services);
  host->manifest = build_manifest_on_thread(steps.build_manifest);
  try {
    HostCommandRouter host_commands =
        steps.host_commands ? steps.host_commands(host->manifest) : HostCommandRouter{};
    host->plugins.setup(host->manifest);
    // Shared because the check below is a copyable callable; its copies then use one table and
    // keep it alive.
    auto table = std::make_shared<const PermissionTable>(
        PermissionTable::from_capabilities(host->manifest.capabilities, std::string(kAppOrigin)));
    host->bridge = std::make_unique<Bridge>(
        host->plugins, std::move(host_commands),
        [table](std::string_view window, std::string_view origin, std::string_view name) {
          return table->allowed(window, origin, name);
        });
  } catch (const std::exception& e) {
    fail_startup(std::string("error while running quillmoor: ") + e.what());
  }
  // The wiring holds raw pointers into the heap object, so handing on the unique_ptr keeps them
  // valid, while moving the AssembledHost itself would not.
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
  // A returned error text and a thrown exception end in the same exit. On a normal end the host is
  // destroyed only after the loop has returned.
  std::optional<std::string> error;
  try {
    error = platform.run(host->wiring);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error) fail_startup("error while running quillmoor: " + *error);
}

}  // namespace qm
