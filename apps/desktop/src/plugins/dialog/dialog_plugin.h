// The dialogs plug-in: native message boxes (`message`, `ask`), file choosers (`open`, `save`) and the
// page's `alert` replaced by a message box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/backend/platform.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// A message box shows at most this many lines and bytes of its message: a box taller than the
/// screen cannot be read, and laying out tens of thousands of lines holds the main thread for minutes.
inline constexpr std::size_t kMaxMessageLines = 40;
inline constexpr std::size_t kMaxMessageBytes = 4000;

/// `message` cut to `kMaxMessageLines` lines and `kMaxMessageBytes` bytes (never inside a UTF-8
/// character), with "…" where it was cut.
[[nodiscard]] std::string shown_message(std::string message);

/// Reads the message box options shared by `message` and `ask` ({message, title?, kind?, ...}).
/// Fails when `message` is missing or `kind` is unknown.
[[nodiscard]] Result<MessageDialog> read_dialog_args(const nlohmann::json& args, DialogButtons buttons,
                                                     std::string_view default_title);

/// Reads the chooser options of `open` or `save` ({options: {title?, filters?, multiple?, directory?,
/// defaultPath?, canCreateDirectories?}}; the options may also stand at the top level).
/// Fails for a value of the wrong type.
[[nodiscard]] Result<FileDialog> read_file_dialog_args(const nlohmann::json& args, FileDialogMode mode);

/// The plug-in "dialog": `message` resolves null once closed, `ask` resolves true for Yes and false
/// for No; `open` resolves null when cancelled, else the chosen path (a list of paths with `multiple`);
/// `save` resolves null or the path to write. Its start-up script makes `alert` show `message` without
/// waiting.
[[nodiscard]] Plugin make_dialog_plugin(DesktopServices& services, std::string startup_script);

}  // namespace qm
