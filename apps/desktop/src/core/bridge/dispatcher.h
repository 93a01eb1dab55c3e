// The dispatcher of the host's own commands: `get_data_dir`, `check_for_updates` and `watch_download`.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/command/result.h"
#include "core/page/download_watch.h"
#include "core/plugin/plugin_host.h"
#include "core/plugin/worker_pool.h"
#include "platform/posix/environment.h"

namespace qm {

/// What the host commands need from the running application.
struct HostInfo {
  std::string identifier;  ///< the application's identifier, the data folder's name
  std::string version;     ///< the package version, major.minor.patch[-pre][+build]
  EnvLookup env = process_environment();
};

/// The answer of `get_data_dir`: the per-user data folder joined with the identifier
/// ($XDG_DATA_HOME/<identifier>, not created), or the error "unknown path".
[[nodiscard]] CommandResult get_data_dir(const HostInfo& info);

/// The answer of `check_for_updates`: "Current version: " and the version. It contacts nothing.
[[nodiscard]] CommandResult check_for_updates(const HostInfo& info);

/// Routes host command names to their bodies. Names match exactly, byte for byte.
class Dispatcher {
 public:
  /// `watch_download` ({url}) answers the saved file's path once the page's download of `url` has
  /// ended, or fails with the web view's reason; the page cannot learn that otherwise.
  Dispatcher(HostInfo info, WorkerPool& pool, DownloadWatch& downloads = DownloadWatch::shared());

  /// Answers `name` through `reply` and returns true when it is a host command;
  /// false, without calling `reply`, when the name is not its own.
  bool dispatch(std::string_view name, const nlohmann::json& args, Reply reply) const;

 private:
  HostInfo info_;
  WorkerPool& pool_;
  DownloadWatch& downloads_;
};

}  // namespace qm
