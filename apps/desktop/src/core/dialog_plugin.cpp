/*
 * Provides the page's message, question and file-choosing commands. A handler first reads its JSON
 * arguments into a typed dialog or an error text; an error is replied at once, while a dialog goes
 * to the desktop services, whose callback sends the reply. Handlers hold `services` by reference,
 * so it must outlive the plug-in returned here.
 */
#include "core/dialog_plugin.h"

#include <memory>

#include "core/manifest.h"

namespace qm {
namespace {

// Lenient on purpose of type: a value that is not text is passed on as its JSON form, so 42
// becomes "42". Missing and null both give nullopt, which lets callers apply their default.
std::optional<std::string> text_arg(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string bad_option(const char* key, const char* expected) {
  return std::string("invalid args `") + key + "`: expected " + expected;
}

/// Reads an optional flag of the chooser options; false with `error` set when it is not a boolean.
bool read_flag(const nlohmann::json& options, const char* key, bool& out, std::string& error) {
  // `out` is left alone when the flag is absent or null, so the value the caller put there acts as
  // the default.
  const auto it = options.find(key);
  if (it == options.end() || it->is_null()) return true;
  if (!it->is_boolean()) {
    error = bad_option(key, "a boolean");
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Here nullopt means success and a text is the error. On an error `out` may already hold earlier
// filters, so the caller drops the whole dialog.
std::optional<std::string> read_filters(const nlohmann::json& options, std::vector<FileFilter>& out) {
  const auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return std::nullopt;
  const std::string expected = "a list of {name, extensions}";
  if (!it->is_array()) return bad_option("filters", expected.c_str());
  for (const auto& entry : *it) {
    // The order matters: operator[] on a const JSON object needs the key to exist, so `contains`
    // has to run first. The extension loop below relies on the same test.
    if (!entry.is_object() || !entry.contains("extensions") || !entry["extensions"].is_array())
      return bad_option("filters", expected.c_str());
    FileFilter filter;
    const auto name = entry.find("name");
    if (name != entry.end() && !name->is_null()) {
      if (!name->is_string()) return bad_option("filters", expected.c_str());
      filter.name = name->get<std::string>();
    }
    for (const auto& ext : entry["extensions"]) {
      if (!ext.is_string() || ext.get_ref<const std::string&>().empty())
        return bad_option("filters", "extensions as non-empty text");
      std::string e = ext.get<std::string>();
      // One leading dot is dropped, so ".png" and "png" give the same filter, and ".tar.gz"
      // becomes "tar.gz".
      if (e.front() == '.') e.erase(0, 1);
      filter.extensions.push_back(std::move(e));
    }
    out.push_back(std::move(filter));
  }
  return std::nullopt;
}

}  // namespace

std::variant<FileDialog, std::string> read_file_dialog_args(const nlohmann::json& args, FileDialogMode mode) {
  const auto nested = args.find("options");
  const bool has_nested = nested != args.end() && !nested->is_null();
  if (has_nested && !nested->is_object()) return bad_option("options", "an object");
  // Options may sit under "options" or directly in `args`; a null "options" counts as absent. The
  // reference binds to either without copying.
  const nlohmann::json& options = has_nested ? *nested : args;

  FileDialog dialog;
  dialog.mode = mode;
  // The conditional below runs emplace just for "defaultPath", so default_path stays unset unless
  // the page gave one. The key is wrapped in a string_view to compare its characters, not its
  // pointer.
  for (const char* key : {"title", "defaultPath"}) {
    const auto it = options.find(key);
    if (it == options.end() || it->is_null()) continue;
    if (!it->is_string()) return bad_option(key, "text");
    (std::string_view(key) == "title" ? dialog.title : dialog.default_path.emplace()) =
        it->get<std::string>();
  }
  if (auto error = read_filters(options, dialog.filters)) return *error;
  std::string error;
  bool directory = false;
  if (!read_flag(options, "canCreateDirectories", dialog.can_create_directories, error)) return error;
  // For a save dialog these two keys are not looked at, even when malformed, and `directory` stays
  // false, so the target is Files.
  if (mode == FileDialogMode::Open) {
    if (!read_flag(options, "multiple", dialog.multiple, error)) return error;
    if (!read_flag(options, "directory", directory, error)) return error;
  }
  dialog.target = directory ? FileDialogTarget::Folders : FileDialogTarget::Files;
  return dialog;
}

std::variant<MessageDialog, std::string> read_dialog_args(const nlohmann::json& args, DialogButtons buttons,
                                                          std::string_view default_title) {
  MessageDialog dialog;
  dialog.buttons = buttons;
  // The message is the one required key; an empty text still counts as present.
  const auto message = text_arg(args, "message");
  if (!message) return std::string("missing required key message");
  dialog.message = *message;
  dialog.title = text_arg(args, "title").value_or(std::string(default_title));
  // Since text_arg turns other types into text, a kind of 3 arrives as "3" and is refused by the
  // last branch.
  const std::string kind = text_arg(args, "kind").value_or("info");
  if (kind == "info") {
    dialog.kind = DialogKind::Info;
  } else if (kind == "warning") {
    dialog.kind = DialogKind::Warning;
  } else if (kind == "error") {
    dialog.kind = DialogKind::Error;
  } else {
    return "unknown dialog kind " + kind + ": expected info, warning or error";
  }
  // A label the page leaves out keeps the value MessageDialog starts with.
  if (auto label = text_arg(args, "okLabel")) dialog.ok_label = *label;
  if (auto label = text_arg(args, "yesButtonLabel")) dialog.yes_label = *label;
  if (auto label = text_arg(args, "noButtonLabel")) dialog.no_label = *label;
  return dialog;
}

Plugin make_dialog_plugin(DesktopServices& services, std::string startup_script) {
  Plugin plugin("dialog");
  plugin.startup_script(std::move(startup_script));
  // The product name titles a box that names none; it is known once the manifest is built.
  auto title = std::make_shared<std::string>();
  // The handlers below share this string, so they see the name written at setup although they are
  // created before it. Copying the text into them now would leave the title empty.
  plugin.on_setup([title](const AppManifest& manifest) { *title = manifest.product_name; });

  auto show = [&services, title](DialogButtons buttons) {
    return [&services, title, buttons](const nlohmann::json& args, Reply reply) {
      auto dialog = read_dialog_args(args, buttons, *title);
      if (auto* error = std::get_if<std::string>(&dialog)) {
        reply(CommandResult::error(*error));
        return;
      }
      services.show_message_dialog(
          std::move(std::get<MessageDialog>(dialog)), [reply, buttons](bool accepted) {
            // A yes/no box answers the boolean; a plain message answers null, however it was
            // closed.
            reply(buttons == DialogButtons::YesNo ? CommandResult::ok(accepted) : CommandResult::ok());
          });
    };
  };
  plugin.command("message", show(DialogButtons::Ok));
  plugin.command("ask", show(DialogButtons::YesNo));

  auto choose = [&services](FileDialogMode mode) {
    return [&services, mode](const nlohmann::json& args, Reply reply) {
      auto dialog = read_file_dialog_args(args, mode);
      if (auto* error = std::get_if<std::string>(&dialog)) {
        reply(CommandResult::error(*error));
        return;
      }
      auto& chooser = std::get<FileDialog>(dialog);
      // Read before the next statement moves the chooser away; the callback needs it to pick the
      // shape of its answer.
      const bool many = chooser.multiple;
      services.show_file_dialog(std::move(chooser),
                                [reply, many](std::optional<std::vector<std::string>> paths) {
                                  // No paths and an empty list both answer null. With `many` the
                                  // page gets a list even for one path; otherwise it gets the
                                  // first path as text.
                                  if (!paths || paths->empty()) {
                                    reply(CommandResult::ok(nullptr));
                                  } else if (many) {
                                    reply(CommandResult::ok(*paths));
                                  } else {
                                    reply(CommandResult::ok(paths->front()));
                                  }
                                });
    };
  };
  plugin.command("open", choose(FileDialogMode::Open));
  plugin.command("save", choose(FileDialogMode::Save));
  return plugin;
}

}  // namespace qm
