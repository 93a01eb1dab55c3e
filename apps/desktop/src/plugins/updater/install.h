// Installing a verified update on this platform.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/command/result.h"
#include "platform/posix/environment.h"

namespace qm {

/// Installs verified installer bytes.
using UpdateInstaller = std::function<Result<void>(std::span<const std::uint8_t> installer)>;

/// The installer for this platform: when the program runs from an AppImage ($APPIMAGE), the
/// new AppImage replaces it atomically (written beside it, then renamed over it); any other
/// installation answers that installing is not supported here, and nothing is changed.
[[nodiscard]] UpdateInstaller platform_update_installer(const EnvLookup& env);

/// Replaces the file at `target` with `bytes` (an ELF executable) atomically, keeping it executable.
[[nodiscard]] Result<void> replace_executable(const std::string& target, std::span<const std::uint8_t> bytes);

}  // namespace qm
