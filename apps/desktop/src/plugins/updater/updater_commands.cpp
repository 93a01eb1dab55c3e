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
    : config_(std::move(config)), pool_(pool), installer_(std::move(installer)) {}

void UpdaterCommands::check(const nlohmann::json& args, Reply reply) {
  auto options = check_options_from_json(args);
  if (!options.is_ok()) {
    reply(fail(options.error_message()));
    return;
  }
  pool_.submit([this, options = std::move(options).value(), reply = std::move(reply)] {
    auto outcome = check_for_update(config_, options);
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
      std::lock_guard lock(mutex_);
      if (kept_.size() >= kMaxKeptUpdates) {
        reply(fail("too many updates kept open: at most " + std::to_string(kMaxKeptUpdates) +
                   " at once; close one first"));
        return;
      }
      rid = next_resource_id();
      kept_.emplace(rid, kept);
    }
    reply(CommandResult::ok(update_record(rid, kept->update)));
  });
}

void UpdaterCommands::close_all() {
  std::lock_guard lock(mutex_);
  kept_.clear();
}

Result<std::shared_ptr<UpdaterCommands::Kept>> UpdaterCommands::find(const nlohmann::json& args) {
  std::uint32_t rid = 0;
  try {
    rid = resource_id_arg(args);
  } catch (const ArgumentError& e) {
    return fail(e.what());
  }
  std::lock_guard lock(mutex_);
  const auto kept = kept_.find(rid);
  if (kept == kept_.end()) return fail(invalid_resource_id(rid));
  return kept->second;
}

Result<void> UpdaterCommands::fetch_and_verify(Kept& kept) {
  kept.verified.reset();
  HttpRequest request;
  request.url = kept.update.download.url;
  request.headers.emplace_back("Accept", "application/octet-stream");
  request.headers.emplace_back("User-Agent", updater_user_agent(config_.current_version));
  request.headers.insert(request.headers.end(), kept.update.headers.begin(), kept.update.headers.end());
  request.timeout = kept.update.timeout;
  request.proxy = kept.update.proxy;
  request.ca_file = config_.ca_file;
  request.max_body = kMaxInstallerBytes;
  const auto response = http_get(request);
  if (!response.is_ok()) return fail(response.error_message());
  const auto& r = response.value();
  if (r.status < 200 || r.status > 299) {
    return fail("Download request failed with status: " + std::to_string(r.status));
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(r.body.data());
  if (auto verified = verify_minisign({data, r.body.size()}, kept.update.download.signature, config_.pubkey);
      !verified.is_ok()) {
    return fail("the update's signature is not valid: " + verified.error_message());
  }
  kept.verified.emplace(data, data + r.body.size());
  return {};
}

void UpdaterCommands::run_on_update(const nlohmann::json& args, Reply reply,
                                    std::function<Result<void>(Kept&)> work) {
  auto found = find(args);
  if (!found.is_ok()) {
    reply(fail(found.error_message()));
    return;
  }
  pool_.submit([kept = std::move(found).value(), work = std::move(work), reply = std::move(reply)] {
    std::lock_guard lock(kept->mutex);
    const auto done = work(*kept);
    reply(done.is_ok() ? CommandResult::ok(nullptr) : fail(done.error_message()));
  });
}

Result<void> UpdaterCommands::install_verified(const Kept& kept) {
  if (!kept.verified) return fail("the update has not been downloaded and verified yet");
  return installer_(*kept.verified);
}

void UpdaterCommands::download(const nlohmann::json& args, Reply reply) {
  run_on_update(args, std::move(reply), [this](Kept& kept) { return fetch_and_verify(kept); });
}

void UpdaterCommands::install(const nlohmann::json& args, Reply reply) {
  run_on_update(args, std::move(reply), [this](Kept& kept) { return install_verified(kept); });
}

void UpdaterCommands::download_and_install(const nlohmann::json& args, Reply reply) {
  run_on_update(args, std::move(reply), [this](Kept& kept) {
    auto fetched = fetch_and_verify(kept);
    return fetched.is_ok() ? install_verified(kept) : fetched;
  });
}

bool UpdaterCommands::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return kept_.erase(rid) > 0;
}

}  // namespace qm
