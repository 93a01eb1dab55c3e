// The native file chooser of GTK behind the dialogs plug-in's `open` and `save`.
#pragma once

#include <gtk/gtk.h>

#include "core/backend/file_dialog.h"

namespace qm::gtk {

/// Shows a modal file chooser over `parent` (may be null) and returns at once; `done` runs on the UI
/// thread with the chosen absolute paths, or nullopt when the chooser was cancelled or closed.
void show_file_chooser(GtkWindow* parent, const FileDialog& dialog, FileDialogDone done);

/// The glob of one extension, matching either case ("md" → "*.[mM][dD]"); "*" matches every file.
[[nodiscard]] std::string extension_pattern(const std::string& extension);

}  // namespace qm::gtk
