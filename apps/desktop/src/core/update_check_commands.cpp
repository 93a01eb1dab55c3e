/*
 * Carries an update from check to installation on the worker pool. A successful check keeps the
 * found update under a fresh resource id, and later commands name it by that id. Downloading fills
 * the update's verified bytes only after the signature check, and installing accepts nothing but
 * those bytes. The map of updates has one mutex and each update its own, so a long download does
 * not block lookups. Queued tasks use this object, so it must outlive them.
 */
#include "core/update_check_commands.h"

#include "core/minisign.h"
#include "core/resource_table.h"

namespace qm {
namespace {

// Installers are large; past this the download is refused rather than held in memory.
constexpr std::size_t kMaxInstallerBytes = 512u * 1024u * 1024u;

}  // namespace

UpdaterCommands::UpdaterCommands(UpdateCheckConfig config, WorkerPool& pool, UpdateInstaller installer)
    : config_(std::move(config)), pool_(pool), installer_(std::move(installer)) {}

void UpdaterCommands::check(const nlohmann::json& args, CommandReply reply) {
  // Parsed on the calling thread, so bad arguments are answered without using a worker.
  auto options = check_options_from_json(args);
  if (auto* err = std::get_if<std::string>(&options)) {
    reply(CommandResult::error(*err));
    return;
  }
  pool_.submit([this, options = std::get<CheckOptions>(std::move(options)), reply = std::move(reply)] {
    auto outcome = check_for_update(config_, options);
    if (auto* err = std::get_if<std::string>(&outcome)) {
      reply(CommandResult::error(*err));
      return;
    }
    auto& found = std::get<std::optional<FoundUpdate>>(outcome);
    // No newer version is a success answered with null, not an error.
    if (!found) {
      reply(CommandResult::ok(nullptr));
      return;
    }
    auto kept = std::make_shared<Kept>();
    kept->update = std::move(*found);
    const std::uint32_t rid = next_resource_id();
    {
      // Stored before the reply goes out, because the page may use the id as soon as it has it.
      std::lock_guard lock(mutex_);
      kept_.emplace(rid, kept);
    }
    reply(CommandResult::ok(update_record(rid, kept->update)));
  });
}

std::shared_ptr<UpdaterCommands::Kept> UpdaterCommands::find(const nlohmann::json& args, std::string& error) {
  const auto it = args.is_object() ? args.find("rid") : args.end();
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) {
    error = "invalid args `rid`: expected a resource id";
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  const auto kept = kept_.find(it->get<std::uint32_t>());
  if (kept == kept_.end()) {
    error = "resource id " + std::to_string(it->get<std::uint64_t>()) + " is invalid";
    return nullptr;
  }
  // The shared pointer keeps the update alive for its caller even if close drops the map entry
  // meanwhile.
  return kept->second;
}

std::string UpdaterCommands::fetch_and_verify(Kept& kept, const UpdateEventSink& events) {
  // Cleared first, so a failed repeat download cannot leave the earlier bytes ready to install.
  kept.verified.reset();
  HttpRequest request;
  request.url = kept.update.download.url;
  request.headers.emplace_back("Accept", "application/octet-stream");
  request.headers.emplace_back("User-Agent", "quillmoor-updater/1.1.0");
  request.headers.insert(request.headers.end(), kept.update.headers.begin(), kept.update.headers.end());
  request.timeout = kept.update.timeout;
  request.proxy = kept.update.proxy;
  request.ca_file = config_.ca_file;
  request.max_body = kMaxInstallerBytes;
  bool started = false;
  // Reports progress from within the transfer. Started goes out with the first chunk, since the
  // total is learned there: chunks of 1000 and 500 out of 1500 give Started with 1500, then
  // Progress with 1000 and with 500. An unannounced total becomes null.
  request.on_chunk = [&](std::size_t chunk, std::optional<std::size_t> total) {
    if (events) {
      if (!started) {
        events(
            {{"event", "Started"}, {"data", {{"contentLength", total ? nlohmann::json(*total) : nullptr}}}});
        started = true;
      }
      events({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
    }
    return true;
  };
  auto response = http_get(request);
  if (auto* err = std::get_if<std::string>(&response)) return *err;
  const auto& r = std::get<HttpResponse>(response);
  // A response of any status counts as an answer to http_get, so a 404 page has to be turned into
  // an error here.
  if (r.status < 200 || r.status > 299) {
    return "Download request failed with status: " + std::to_string(r.status);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(r.body.data());
  // Verifies the whole body in memory; an empty text means valid. Finished is sent and the bytes
  // are kept only after this has passed.
  if (auto err = verify_minisign({data, r.body.size()}, kept.update.download.signature, config_.pubkey);
      !err.empty()) {
    return "the update's signature is not valid: " + err;
  }
  if (events) events({{"event", "Finished"}});
  // Copied, because data points into the response, which ends with this function.
  kept.verified.emplace(data, data + r.body.size());
  return {};
}

// Shared path of the commands that act on a found update: the id is resolved at once, then the
// work runs on the pool. The work returns an empty string for success, answered as null, or the
// error text.
void UpdaterCommands::run_on_update(const nlohmann::json& args, CommandReply reply,
                                    std::function<std::string(Kept&)> work) {
  std::string error;
  auto kept = find(args, error);
  if (!kept) {
    reply(CommandResult::error(error));
    return;
  }
  pool_.submit([kept, work = std::move(work), reply = std::move(reply)] {
    // Held for the whole work, so two commands on one id run one after the other, while other ids
    // can proceed on other workers.
    std::lock_guard lock(kept->mutex);
    auto err = work(*kept);
    reply(err.empty() ? CommandResult::ok(nullptr) : CommandResult::error(err));
  });
}

std::string UpdaterCommands::install_verified(const Kept& kept) {
  // The bytes stay kept after an attempt, so a failed install can be repeated without a new
  // download.
  if (!kept.verified) return "the update has not been downloaded and verified yet";
  return installer_(*kept.verified);
}

void UpdaterCommands::download(const nlohmann::json& args, UpdateEventSink events, CommandReply reply) {
  run_on_update(args, std::move(reply),
                [this, events = std::move(events)](Kept& kept) { return fetch_and_verify(kept, events); });
}

void UpdaterCommands::install(const nlohmann::json& args, CommandReply reply) {
  run_on_update(args, std::move(reply), [this](Kept& kept) { return install_verified(kept); });
}

void UpdaterCommands::download_and_install(const nlohmann::json& args, UpdateEventSink events,
                                           CommandReply reply) {
  run_on_update(args, std::move(reply), [this, events = std::move(events)](Kept& kept) {
    auto err = fetch_and_verify(kept, events);
    // Both steps run under one hold of the update's lock, so no other command can replace the
    // bytes between them. A failed download returns its text and skips the installation.
    return err.empty() ? install_verified(kept) : err;
  });
}

// Drops only the map entry: work already queued or running holds its own pointer and still
// finishes. The result tells whether the id was held here.
bool UpdaterCommands::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return kept_.erase(rid) > 0;
}

}  // namespace qm
