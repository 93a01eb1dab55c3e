// The web context shared by the host's views: its persistent profile, the app scheme, downloads.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/manifest/manifest.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/posix/start_folders.h"

namespace qm::gtk {

/// Folders of the web view's profile: the IndexedDB database, local storage and caches live here.
/// The data lies beside the application's data folder, never in it: the page's file commands reach
/// that folder, and a recursive remove there must not take the user's notes with it.
struct ProfileFolders {
  std::string data;         ///< $XDG_DATA_HOME/<identifier>-webview
  std::string cache;        ///< $XDG_CACHE_HOME/<identifier> (caches only: losing them loses nothing)
  std::string former_data;  ///< $XDG_DATA_HOME/<identifier>, where earlier builds kept the profile
  std::string config_home;  ///< $XDG_CONFIG_HOME, parts of which the web process's sandbox binds
};

/// The profile folders for an application identifier.
[[nodiscard]] ProfileFolders profile_folders(const std::string& identifier);

/// Makes the web context over `folders` (made by `prepare_start_folders`): persistent data manager,
/// the app scheme served from the catalogue, notification permission for our own origin, downloads
/// that never overwrite. `manifest` must outlive the context.
[[nodiscard]] GObjectPtr<WebKitWebContext> make_web_context(const AppManifest& manifest,
                                                            const StartFolders& folders);

}  // namespace qm::gtk
