// Which addresses the host hands to the system's handler (browser, mail program, telephony).
#pragma once

#include <string_view>

namespace qm {

/// Whether an address may leave the application for the system: web, mail or telephone addresses only.
/// The links plug-in's `open` and the window's new-window handling both ask this.
[[nodiscard]] bool is_openable_address(std::string_view address);

}  // namespace qm
