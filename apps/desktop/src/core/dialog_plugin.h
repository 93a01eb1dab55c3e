// The dialogs plug-in: native message boxes (`message`, `ask`) and the page's `alert` replaced by them.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/platform.h"
#include "core/plugin_host.h"

namespace qm {

/// Reads the message box options shared by `message` and `ask` ({message, title?, kind?, ...}).
/// Answers an error text when `message` is missing or `kind` is unknown.
[[nodiscard]] std::variant<MessageDialog, std::string> read_dialog_args(const nlohmann::json& args,
                                                                        DialogButtons buttons,
                                                                        std::string_view default_title);

/// The plug-in "dialog": `message` resolves null once closed, `ask` resolves true for Yes and false
/// for No; its start-up script makes `alert` show `message` without waiting.
[[nodiscard]] Plugin make_dialog_plugin(DesktopServices& services, std::string startup_script);

}  // namespace qm
