// The event plug-in: the page listens under a callback id and the host calls it back on emit.
#pragma once

#include <string_view>

#include "core/backend/platform.h"
#include "core/plugin/plugin_host.h"

namespace qm {

/// Whether `name` may name an event: non-empty, letters, digits, "-", "/", ":" and "_" only.
[[nodiscard]] bool is_valid_event_name(std::string_view name);

/// The plug-in "event". `listen` ({event, handler, target?}) keeps a listener of the page's window
/// "main" and answers its event id; `unlisten` ({event, eventId}) drops it; `emit` ({event, payload?})
/// calls every listener of that event with {event, id, payload}; `emit_to` ({target, event, payload?})
/// only the listeners whose target is "Any" or that window's label. A page that loads anew loses its
/// callbacks, so its listeners are dropped then.
[[nodiscard]] Plugin make_event_plugin(DesktopServices& services);

}  // namespace qm
