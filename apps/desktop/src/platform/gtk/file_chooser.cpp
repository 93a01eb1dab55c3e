/*
 * Builds a modal GTK chooser from a dialog description and reports the outcome through a callback,
 * without blocking the caller. The title, filters and starting path are set before the widget is
 * shown. The callback then travels in a small state object tied to the response signal. Either the
 * response handler takes it out and runs it, or the state's destructor answers with nullopt.
 */
#include "platform/gtk/file_chooser.h"

#include <glib/gstdio.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace qm::gtk {
namespace {

struct ChooserDone {
  FileDialogDone done;
  // Destroyed without an answer (its parent went first): the page still gets one.
  ~ChooserDone() {
    if (done) done(std::nullopt);
  }
};

/// The chooser's list of names owns the names too.
void free_file_names(GSList* names) { g_slist_free_full(names, g_free); }

const char* default_title(const FileDialog& dialog) {
  if (dialog.mode == FileDialogMode::Save) return "Save File";
  return dialog.target == FileDialogTarget::Folders ? "Open Folder" : "Open File";
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string shown = f.name;
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
      // A filter without a name is labelled by its extensions: "md" and "txt" show as "*.md,
      // *.txt". The label keeps them as given, while the pattern matches either case.
      if (f.name.empty()) shown += (shown.empty() ? "*." : ", *.") + ext;
    }
    gtk_file_filter_set_name(filter, shown.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// An existing folder is opened itself; any other absolute path is split. Saving to "/tmp/a.md"
// opens "/tmp" and proposes "a.md"; opening it selects the file only if it exists, and otherwise
// just shows "/tmp".
void apply_default_path(GtkFileChooser* chooser, const FileDialog& dialog) {
  if (!dialog.default_path || dialog.default_path->empty()) return;
  const std::string& path = *dialog.default_path;
  const bool save = dialog.mode == FileDialogMode::Save;
  if (!g_path_is_absolute(path.c_str())) {
    // A bare name is only meaningful as the name proposed for a new file.
    if (save) gtk_file_chooser_set_current_name(chooser, path.c_str());
    return;
  }
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr name(g_path_get_basename(path.c_str()));
  gtk_file_chooser_set_current_folder(chooser, folder.get());
  if (save) {
    gtk_file_chooser_set_current_name(chooser, name.get());
  } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_select_filename(chooser, path.c_str());
  }
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<ChooserDone*>(data);
  auto done = std::move(state->done);
  // Cleared explicitly, since a move need not leave the source empty and the destructor would then
  // answer a second time.
  state->done = nullptr;
  // Stays nullopt for every response but accept, including closing the window.
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    const GOwned<GSList, free_file_names> names(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
    for (GSList* it = names.get(); it != nullptr; it = it->next)
      paths->emplace_back(static_cast<char*>(it->data));
  }
  // The chooser goes before the callback runs, so the callback may open another dialog. Nothing
  // may touch `state` from here on, as destroying the widget can release it.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (done) done(std::move(paths));
}

}  // namespace

std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // Read as unsigned char because std::isalpha is undefined for negative values, which bytes of
  // non-ASCII text can be. Characters without case are copied: "7z" gives "*.7[zZ]".
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // Glob characters in an extension stand for themselves.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void show_file_chooser(GtkWindow* parent, const FileDialog& dialog, FileDialogDone done) {
  const bool save = dialog.mode == FileDialogMode::Save;
  const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : dialog.target == FileDialogTarget::Folders
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = dialog.title.empty() ? default_title(dialog) : dialog.title;
  GtkWidget* widget =
      gtk_file_chooser_dialog_new(title.c_str(), parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                  save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(widget);
  gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
  // If the parent is destroyed first, the chooser goes with it and no response arrives; the
  // state's destructor covers that case.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(widget), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
  // The answer is made of file names, which only local files have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK does not accept multiple selection for a save chooser, so the request is ignored there.
  gtk_file_chooser_set_select_multiple(chooser, !save && dialog.multiple);
  gtk_file_chooser_set_create_folders(chooser, dialog.can_create_directories);
  // Saving over an existing file asks first, as every save dialog does.
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, dialog.filters);
  apply_default_path(chooser, dialog);

  auto state = std::make_unique<ChooserDone>();
  state->done = std::move(done);
  connect_owned(widget, "response", G_CALLBACK(on_response), std::move(state));
  gtk_widget_show_all(widget);
}

}  // namespace qm::gtk
