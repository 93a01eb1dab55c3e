/*
 * Answers the host's own commands by exact name. The data folder is answered at once on the
 * calling thread, the version text on the worker pool, and a download once the watch reports on
 * it. The return value tells the caller whether the name was recognised, not whether the command
 * succeeded.
 */
#include "core/bridge/dispatcher.h"

#include <cstdint>

#include "core/command/arguments.h"
#include "core/manifest/semver.h"
#include "platform/posix/environment.h"

namespace qm {
namespace {

constexpr std::string_view kGetDataDir = "get_data_dir";
constexpr std::string_view kCheckForUpdates = "check_for_updates";
constexpr std::string_view kWatchDownload = "watch_download";

/// Keeps valid UTF-8 and replaces each invalid byte with U+FFFD, so the path always travels as JSON text.
std::string to_utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool valid = len != 0 && i + len <= in.size();
    for (std::size_t k = 1; valid && k < len; ++k) valid = (static_cast<std::uint8_t>(in[i + k]) >> 6) == 0x2;
    if (valid && len > 1) {
      // Reject overlong forms, surrogates and values past U+10FFFF.
      std::uint32_t cp = b & (0xFF >> (len + 1));
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(in[i + k]) & 0x3F);
      // Smallest code point allowed for each length. The bytes C0 AF decode to 0x2F, below the
      // 0x80 needed for two bytes, so they are rejected as overlong.
      const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= min[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (valid) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips only one byte, so that good text right after a broken sequence survives: E2 82 41
      // becomes two replacement characters and "A".
      ++i;
    }
  }
  return out;
}

}  // namespace

CommandResult get_data_dir(const HostInfo& info) {
  const auto base = xdg_base_dir(info.env, "XDG_DATA_HOME", ".local/share");
  if (!base) return CommandResult::error("unknown path");
  return CommandResult::ok(to_utf8_lossy(*base + "/" + info.identifier));
}

CommandResult check_for_updates(const HostInfo& info) {
  // Printed through the parser so the text is always major.minor.patch[-pre][+build].
  const auto parsed = parse_semver(info.version);
  // A version that does not parse is shown as it stands.
  const std::string text = parsed.is_ok() ? parsed.value().to_string() : info.version;
  return CommandResult::ok("Current version: " + text);
}

Dispatcher::Dispatcher(HostInfo info, WorkerPool& pool, DownloadWatch& downloads)
    : info_(std::move(info)), pool_(pool), downloads_(downloads) {}

bool Dispatcher::dispatch(std::string_view name, const nlohmann::json& args, Reply reply) const {
  if (name == kGetDataDir) {
    reply(get_data_dir(info_));
    return true;
  }
  if (name == kCheckForUpdates) {
    // The task owns copies of the info and the reply, so it does not depend on this dispatcher
    // still existing.
    pool_.submit([info = info_, reply = std::move(reply)] { reply(check_for_updates(info)); });
    return true;
  }
  if (name == kWatchDownload) {
    const auto* url = find_arg(args, "url");
    if (url == nullptr || !url->is_string() || url->get_ref<const std::string&>().empty()) {
      reply(fail(invalid_argument("url", "the download's address")));
      // True even for a bad argument: the reply has been used, and false would make the bridge
      // report an unknown command.
      return true;
    }
    downloads_.wait(url->get<std::string>(), std::move(reply));
    return true;
  }
  return false;
}

}  // namespace qm
