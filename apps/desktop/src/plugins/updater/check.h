// The update check: ask the update service whether a newer release exists for this platform.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command/result.h"
#include "core/manifest/semver.h"
#include "platform/posix/environment.h"
#include "plugins/updater/https.h"
#include "plugins/updater/release.h"

namespace qm {

/// A check with no time-out of the caller's own gives up after this long, so Settings never hangs.
inline constexpr std::chrono::milliseconds kDefaultUpdateTimeout{30'000};

/// A caller's time-out is held within these: libcurl reads 0 as "no limit", and a check that may
/// wait longer than half a minute only holds Settings up.
inline constexpr std::chrono::milliseconds kMinUpdateTimeout{1'000};
inline constexpr std::chrono::milliseconds kMaxUpdateTimeout{30'000};

/// `milliseconds` held within `kMinUpdateTimeout`..`kMaxUpdateTimeout` (NaN reads as the minimum).
[[nodiscard]] std::chrono::milliseconds clamp_timeout(double milliseconds);

/// The updater's settings: the manifest's endpoints and key, and what this build is.
struct UpdateCheckConfig {
  std::vector<std::string>
      endpoints;                ///< patterns with {{target}}, {{arch}}, {{current_version}}, {{bundle_type}}
  std::string pubkey;           ///< base64 of the minisign public-key file
  std::string current_version;  ///< the running version, e.g. "1.1.0"
  std::string target = "linux";
  std::string arch;         ///< processor architecture, e.g. "x86_64"
  std::string bundle_type;  ///< package kind, "unknown" when the program carries no mark of one
  std::chrono::milliseconds default_timeout = kDefaultUpdateTimeout;
  std::string ca_file;  ///< trust anchors other than the system's (tests); empty: system roots
};

/// The architecture this program was built for, named as the update service expects.
[[nodiscard]] std::string_view build_architecture();

/// The User-Agent of the updater's requests: "quillmoor-updater/<version>".
[[nodiscard]] std::string updater_user_agent(std::string_view version);

/// The caller's options of `check` (all optional).
struct CheckOptions {
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;
  bool allow_downgrades = false;
};

/// Reads `check`'s options from the page's JSON (`headers`, `timeout` in milliseconds,
/// `proxy`, `target`, `allowDowngrades`).
[[nodiscard]] Result<CheckOptions> check_options_from_json(const nlohmann::json& args);

/// A newer release found by a check, with what a later download needs.
struct FoundUpdate {
  std::string current_version;
  SemVer version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json raw_json;
  ReleasePlatform download;
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
};

/// No update (nullopt) or a found update.
using CheckOutcome = Result<std::optional<FoundUpdate>>;

/// Fills the placeholders of an endpoint pattern, plain or percent-encoded ("%7B%7Btarget%7D%7D").
[[nodiscard]] std::string fill_endpoint(std::string_view pattern, std::string_view target,
                                        std::string_view arch, std::string_view current_version,
                                        std::string_view bundle_type);

/// The platform keys looked up in `platforms`, in order.
[[nodiscard]] std::vector<std::string> platform_keys(const UpdateCheckConfig& config,
                                                     const CheckOptions& options);

/// Asks each endpoint in turn and decides whether its release is newer. Blocks: run it on a worker.
[[nodiscard]] CheckOutcome check_for_update(const UpdateCheckConfig& config, const CheckOptions& options);

/// The record the page receives for a found update kept under `rid`.
[[nodiscard]] nlohmann::json update_record(std::uint32_t rid, const FoundUpdate& update);

}  // namespace qm
