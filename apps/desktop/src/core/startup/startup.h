// The start-up sequence of the host, independent of the windowing backend.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "core/backend/platform.h"
#include "core/bridge/bridge.h"
#include "core/manifest/manifest.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// Stack of the thread that builds the manifest: one long routine with a large frame.
inline constexpr std::size_t kManifestStackBytes = std::size_t{8} * 1024 * 1024;

/// Exit code of every failed start-up.
inline constexpr int kStartupFailureExitCode = 101;

/// Message written when building the manifest throws.
inline constexpr std::string_view kManifestPanicMessage =
    "the generated application manifest panicked during its creation";

/// Writes `message` and a line break to the error stream and ends the process with code 101.
[[noreturn]] void fail_startup(std::string_view message);

/// Builds the manifest on a thread of its own with `stack_bytes` of stack and hands it back.
/// Ends the process (code 101) when the thread cannot be made or the build throws.
[[nodiscard]] AppManifest build_manifest_on_thread(const std::function<AppManifest()>& build,
                                                   std::size_t stack_bytes = kManifestStackBytes);

/// The pieces `start` assembles; each backend's entry provides them.
struct StartupSteps {
  /// Registers the plug-ins, in their order, against the backend's services.
  std::function<void(PluginHost&, DesktopServices&)> register_plugins;
  /// Makes the router of the host's own commands (may be empty: then no host command exists).
  std::function<HostCommandRouter(const AppManifest&)> host_commands;
  /// Builds the manifest from the compiled-in data (runs on the manifest thread).
  std::function<AppManifest()> build_manifest;
};

/// The host put together and ready for a backend: plug-ins, manifest, bridge and wiring.
struct AssembledHost {
  PluginHost plugins;
  AppManifest manifest;
  std::unique_ptr<Bridge> bridge;
  HostWiring wiring;  ///< points into this object: keep it where it was made
};

/// Puts the host together: registers the plug-ins, builds the manifest on its thread, makes the host
/// commands, sets the plug-ins up with the manifest, then makes the bridge over the permission table and
/// the wiring the backend runs. Failures end the process with code 101.
[[nodiscard]] std::unique_ptr<AssembledHost> assemble_host(DesktopServices& services,
                                                           const StartupSteps& steps);

/// Runs the host: plug-ins, host commands, the manifest on its thread, then the backend's event loop.
/// Returns when the loop ends normally; every failure ends the process with code 101.
void start(Platform& platform, const StartupSteps& steps);

}  // namespace qm
