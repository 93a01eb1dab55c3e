// The web context shared by the host's views: its persistent profile, the app scheme, downloads.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/manifest/manifest.h"
#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {

/// Folders of the web view's profile: the IndexedDB database, local storage and caches live here.
struct ProfileFolders {
  std::string data;   ///< $XDG_DATA_HOME/<identifier>
  std::string cache;  ///< $XDG_CACHE_HOME/<identifier>
};

/// The profile folders for an application identifier.
[[nodiscard]] ProfileFolders profile_folders(const std::string& identifier);

/// Makes the web context: persistent data manager, the app scheme served from the catalogue,
/// notification permission for our own origin, downloads that never overwrite.
/// `manifest` must outlive the context.
[[nodiscard]] GObjectPtr<WebKitWebContext> make_web_context(const AppManifest& manifest);

}  // namespace qm::gtk
