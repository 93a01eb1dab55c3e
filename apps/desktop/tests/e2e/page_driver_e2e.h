// Drives the page in the real window the way a user does: key presses and mouse clicks go through
// GTK into the web view (trusted events, the input method included), not through page scripts.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "e2e/harness.h"

namespace qm::e2e::page {

/// Presses and releases one key (a GDK key value) with the given modifiers held.
void press_key(const Host& host, guint keyval, GdkModifierType modifiers = GdkModifierType{});
/// Types UTF-8 text key by key; "\n" is the Return key. Like every action here, it returns once the
/// page has handled the input; what the page does later (a store write) is for the caller to await.
void type_text(const Host& host, std::string_view text);
/// Hands every key of `text` to the window before the page has handled the first, as a quick
/// typist's keys queue up, then returns once the page has handled them all. For input that reads
/// keys by how closely they follow each other (a date box's digits).
void type_at_once(const Host& host, std::string_view text);
/// Scrolls the first element matching `selector` into view and, once it holds still and nothing lies
/// over it, clicks its centre with the primary button; false when no such element is shown or the
/// click reached something else. `modifiers` are held during the click.
[[nodiscard]] bool click(const Host& host, const std::string& selector,
                         GdkModifierType modifiers = GdkModifierType{});
/// Clicks the first element matching `selector` whose text is `text`; false when none is shown.
[[nodiscard]] bool click_text(const Host& host, const std::string& selector, const std::string& text,
                              GdkModifierType modifiers = GdkModifierType{});
/// Moves the pointer over the centre of the first element matching `selector`; false when none is shown.
[[nodiscard]] bool hover(const Host& host, const std::string& selector);
/// Waits until the JavaScript expression `condition` is true in the page.
[[nodiscard]] bool wait_for(const Host& host, const std::string& condition, int timeout_ms = kDefaultWaitMs);
/// Every record of one store of the page's database `quillmoor`, as the page stored it.
[[nodiscard]] nlohmann::json stored_records(const Host& host, const std::string& store);
/// The text the first editor on the page shows, its lines joined by "\n".
[[nodiscard]] std::string editor_text(const Host& host);
/// Puts the keyboard focus into the first editor on the page, with the cursor at the end of its text.
[[nodiscard]] bool focus_editor_end(const Host& host);
/// From the notes list: "+ New Note", then the dialog's Blank card once the dialog's lists are in
/// (they arrive later and push the card down); true when the new note's page is open.
[[nodiscard]] bool make_blank_note(const Host& host);
/// The file chooser dialog that is shown now, or null.
[[nodiscard]] GtkFileChooserDialog* open_chooser();
/// Gives the shown chooser `response` until it closes (it takes an answer only once its folder has
/// loaded); false when it stays open.
[[nodiscard]] bool answer_chooser(const Host& host, GtkResponseType response);
/// In the open chooser, goes to `path`'s folder and selects `path` (the folder loads in the
/// background); false when the selection does not take.
[[nodiscard]] bool select_in_chooser(const Host& host, const std::string& path);
/// From the Import page: chooses the Obsidian card, presses "Select Folder" and answers GTK's
/// folder chooser with `folder`, as the user does; true once the chooser has closed.
[[nodiscard]] bool import_folder(const Host& host, const std::string& folder);
/// From Settings: presses "Restore" and answers GTK's file chooser with the backup `file`, as the
/// user does; true once the chooser has closed.
[[nodiscard]] bool restore_backup(const Host& host, const std::string& file);
/// A JavaScript string literal for `text`.
[[nodiscard]] std::string js_string(std::string_view text);

}  // namespace qm::e2e::page
