// What a native file chooser is asked to show: open files or folders, or name a file to save.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

/// One entry of the chooser's type list: a name and the extensions it admits, without dots.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

/// Whether the chooser picks existing entries or names a file to write.
enum class FileDialogMode { Open, Save };

/// Which entries an open chooser picks.
enum class FileDialogTarget { Files, Folders };

/// A native file chooser, modal to the main window.
struct FileDialog {
  FileDialogMode mode = FileDialogMode::Open;
  FileDialogTarget target = FileDialogTarget::Files;
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;  ///< open only: more than one entry may be picked
  /// A folder to start in, or a file: its folder to start in and its name preselected (or proposed, to save).
  std::optional<std::string> default_path;
  bool can_create_directories = true;
};

/// Gets the chosen paths, absolute; nullopt when the user cancelled.
using FileDialogDone = std::function<void(std::optional<std::vector<std::string>> paths)>;

}  // namespace qm
