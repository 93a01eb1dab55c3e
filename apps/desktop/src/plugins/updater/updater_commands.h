// The updater plug-in's commands: check, download, install, download_and_install.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/command/result.h"
#include "core/plugin/plugin_host.h"
#include "core/plugin/worker_pool.h"
#include "plugins/updater/check.h"
#include "plugins/updater/install.h"

namespace qm {

/// The updater plug-in. Found updates are kept under resource ids until closed.
/// Every command answers on the worker pool; none blocks the caller. Work already queued there
/// keeps what it needs and still answers when the commands are destroyed first.
class UpdaterCommands {
 public:
  UpdaterCommands(UpdateCheckConfig config, WorkerPool& pool, UpdateInstaller installer);

  /// `check` (options) → null or the update record.
  void check(const nlohmann::json& args, Reply reply);
  /// `download` ({rid}) → null once the installer is downloaded and its signature verified.
  void download(const nlohmann::json& args, Reply reply);
  /// `install` ({rid}) → null once the verified download is installed.
  void install(const nlohmann::json& args, Reply reply);
  /// `download_and_install` ({rid}) → null once done; nothing is installed if verification fails.
  void download_and_install(const nlohmann::json& args, Reply reply);

  /// Found updates a page may keep at once; each may hold a downloaded installer.
  static constexpr std::size_t kMaxKeptUpdates = 8;

  /// Drops the update kept under `rid`; false when there is none.
  bool close(std::uint32_t rid);

  /// Drops every kept update (the page that found them is gone).
  void close_all();

 private:
  struct Kept {
    FoundUpdate update;
    std::mutex mutex;                                   // one download or install at a time
    std::optional<std::vector<std::uint8_t>> verified;  // the installer once its signature passed
  };
  // Shared with the pool's work, which may outlive these commands.
  struct State {
    UpdateCheckConfig config;
    UpdateInstaller installer;
    std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<Kept>> kept;
  };

  [[nodiscard]] Result<std::shared_ptr<Kept>> find(const nlohmann::json& args);
  [[nodiscard]] static Result<void> fetch_and_verify(const State& state, Kept& kept);
  [[nodiscard]] static Result<void> install_verified(const State& state, const Kept& kept);
  /// Finds the update the arguments name and runs `work` on the pool under that update's lock;
  /// the reply is null, or the failure `work` answers.
  void run_on_update(const nlohmann::json& args, Reply reply,
                     std::function<Result<void>(const State&, Kept&)> work);

  std::shared_ptr<State> state_;
  WorkerPool& pool_;
};

}  // namespace qm
