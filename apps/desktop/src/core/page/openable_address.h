// Which addresses the host hands to the system's handler (browser, mail program, telephony).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// Longest address handed to the system. Web servers commonly refuse request lines past 8 KiB, so a
/// longer address could not work anyway; the cap keeps page-made text of any size out of the checks.
inline constexpr std::size_t kMaxOpenableAddress = 8192;

/// The address to hand to the system for `address`, or nothing when it may not leave the application:
/// web, mail or telephone addresses only, no control characters, at most `kMaxOpenableAddress` long.
/// A `mailto:` address loses its attachment parameters, so a page can never make a mail program
/// attach the user's files. The links plug-in's `open` and the window's new-window handling ask this.
[[nodiscard]] std::optional<std::string> openable_address(std::string_view address);

[[nodiscard]] inline bool is_openable_address(std::string_view address) {
  return openable_address(address).has_value();
}

}  // namespace qm
