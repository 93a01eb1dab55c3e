// Installing a verified update on this platform.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/path_scope_folders.h"

namespace qm {

/// Installs verified installer bytes; answers empty on success, else the error text.
using UpdateInstaller = std::function<std::string(std::span<const std::uint8_t> installer)>;

/// The installer for this platform: when the program runs from an AppImage ($APPIMAGE), the
/// new AppImage replaces it atomically (written beside it, then renamed over it); any other
/// installation answers that installing is not supported here, and nothing is changed.
[[nodiscard]] UpdateInstaller platform_update_installer(const EnvLookup& env);

/// Replaces the file at `target` with `bytes` (an ELF executable) atomically, keeping it executable.
[[nodiscard]] std::string replace_executable(const std::string& target, std::span<const std::uint8_t> bytes);

}  // namespace qm
