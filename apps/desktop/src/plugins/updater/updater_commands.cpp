/*
 * Runs update checks, downloads and installs on a worker pool and keeps each found update under a
 * resource id between commands. A check stores the update and answers with its id; later commands
 * look it up by that id and work on it under its own lock. Installer bytes are stored after their
 * signature passes, and installing reads nothing else. One mutex guards the map of updates,
 * another each update's download and install.
 */
#include "plugins/updater/updater_commands.h"

#include "core/command/arguments.h"
#include "core/plugin/resource_table.h"
#include "plugins/updater/minisign.h"

namespace qm {
namespace {

// Installers are large; past this the download is refused rather than held in memory.
constexpr std::size_t kMaxInstallerBytes = std::size_t{512} * 1024 * 1024;

}  // namespace

UpdaterCommands::UpdaterCommands(UpdateCheckConfig config, WorkerPool& pool, UpdateInstaller installer)
    : state_(std::make_shared<State>()), pool_(pool) {
  state_->config = std::move(config);
  state_->installer = std::move(installer);
}

void UpdaterCommands::check(const nlohmann::json& args, Reply reply) {
  // Options are parsed before queueing, so malformed ones are answered at once without using a
  // worker.
  auto options = check_options_from_json(args);
  if (!options.is_ok()) {
    reply(fail(options.error_message()));
    return;
  }
  // The task captures the shared state and not `this`, so it can finish after the commands object
  // is destroyed.
  pool_.submit([state = state_, options = std::move(options).value(), reply = std::move(reply)] {
    auto outcome = check_for_update(state->config, options);
    if (!outcome.is_ok()) {
      reply(fail(outcome.error_message()));
      return;
    }
    auto& found = outcome.value();
    if (!found) {
      reply(CommandResult::ok(nullptr));
      return;
    }
    auto kept = std::make_shared<Kept>();
    kept->update = std::move(*found);
    std::uint32_t rid = 0;
    {
      std::lock_guard lock(state->mutex);
      // Counted after the network check and under the same lock as the insertion, so parallel
      // checks cannot pass the limit together.
      if (state->kept.size() >= kMaxKeptUpdates) {
        reply(fail("too many updates kept open: at most " + std::to_string(kMaxKeptUpdates) +
                   " at once; close one first"));
        return;
      }
      rid = next_resource_id();
      state->kept.emplace(rid, kept);
    }
    reply(CommandResult::ok(update_record(rid, kept->update)));
  });
}

// Clearing the map drops its references; a task already working on an update holds its own and
// runs to its end.
void UpdaterCommands::close_all() {
  std::lock_guard lock(state_->mutex);
  state_->kept.clear();
}

Result<std::shared_ptr<UpdaterCommands::Kept>> UpdaterCommands::find(const nlohmann::json& args) {
  std::uint32_t rid = 0;
  try {
    rid = resource_id_arg(args);
  } catch (const ArgumentError& e) {
    return fail(e.what());
  }
  std::lock_guard lock(state_->mutex);
  const auto kept = state_->kept.find(rid);
  if (kept == state_->kept.end()) return fail(invalid_resource_id(rid));
  return kept->second;
}

// The caller must hold the update's mutex, because `verified` is rewritten here. It is emptied
// first, so a failed repeat download leaves nothing to install from the earlier one.
Result<void> UpdaterCommands::fetch_and_verify(const State& state, Kept& kept) {
  kept.verified.reset();
  HttpRequest request;
  request.url = kept.update.download.url;
  request.headers.emplace_back("Accept", "application/octet-stream");
  request.headers.emplace_back("User-Agent", updater_user_agent(state.config.current_version));
  request.headers.insert(request.headers.end(), kept.update.headers.begin(), kept.update.headers.end());
  request.timeout = kept.update.timeout;
  request.proxy = kept.update.proxy;
  request.ca_file = state.config.ca_file;
  request.max_body = kMaxInstallerBytes;
  const auto response = http_get(request);
  if (!response.is_ok()) return fail(response.error_message());
  const auto& r = response.value();
  if (r.status < 200 || r.status > 299) {
    return fail("Download request failed with status: " + std::to_string(r.status));
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(r.body.data());
  if (auto verified =
          verify_minisign({data, r.body.size()}, kept.update.download.signature, state.config.pubkey);
      !verified.is_ok()) {
    return fail("the update's signature is not valid: " + verified.error_message());
  }
  // Reached after verification alone, so a filled `verified` means the signature matched these
  // bytes.
  kept.verified.emplace(data, data + r.body.size());
  return {};
}

void UpdaterCommands::run_on_update(const nlohmann::json& args, Reply reply,
                                    std::function<Result<void>(const State&, Kept&)> work) {
  // The lookup runs on the caller's thread and releases the map's lock before returning, so that
  // lock is not held during the transfer.
  auto found = find(args);
  if (!found.is_ok()) {
    reply(fail(found.error_message()));
    return;
  }
  pool_.submit(
      [state = state_, kept = std::move(found).value(), work = std::move(work), reply = std::move(reply)] {
        // Held for the whole of `work`; a second command on the same update waits here and
        // occupies a pool worker meanwhile.
        std::lock_guard lock(kept->mutex);
        const auto done = work(*state, *kept);
        reply(done.is_ok() ? CommandResult::ok(nullptr) : fail(done.error_message()));
      });
}

Result<void> UpdaterCommands::install_verified(const State& state, const Kept& kept) {
  if (!kept.verified) return fail("the update has not been downloaded and verified yet");
  // The bytes stay in place afterwards, so a failed install can be tried again without a new
  // download.
  return state.installer(*kept.verified);
}

void UpdaterCommands::download(const nlohmann::json& args, Reply reply) {
  run_on_update(args, std::move(reply), fetch_and_verify);
}

void UpdaterCommands::install(const nlohmann::json& args, Reply reply) {
  run_on_update(args, std::move(reply), install_verified);
}

void UpdaterCommands::download_and_install(const nlohmann::json& args, Reply reply) {
  // Both steps run under one hold of the update's lock, so no other command can replace the bytes
  // between them.
  run_on_update(args, std::move(reply), [](const State& state, Kept& kept) {
    auto fetched = fetch_and_verify(state, kept);
    return fetched.is_ok() ? install_verified(state, kept) : fetched;
  });
}

bool UpdaterCommands::close(std::uint32_t rid) {
  std::lock_guard lock(state_->mutex);
  return state_->kept.erase(rid) > 0;
}

}  // namespace qm
