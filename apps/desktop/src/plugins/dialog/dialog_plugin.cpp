/*
 * Turns the page's JSON requests into native message boxes and file choosers and sends the outcome
 * back. Each command first has its arguments read into a MessageDialog or FileDialog; a refusal is
 * replied at once and no dialog opens. Otherwise the dialog goes to DesktopServices together with
 * a callback that holds a copy of the reply. Inside the readers a bad value is thrown as
 * ArgumentError, and `reading` turns it into a failed Result at their edge.
 */
#include "plugins/dialog/dialog_plugin.h"

#include <algorithm>
#include <memory>

#include "core/command/arguments.h"
#include "core/manifest/manifest.h"

namespace qm {
namespace {

// Without "filters" the list is empty, while one malformed entry refuses the whole request. The
// checks count on bad_arg not returning: the pointers they test are dereferenced right after.
std::vector<FileFilter> read_filters(const nlohmann::json& options) {
  std::vector<FileFilter> out;
  const auto* list = find_arg(options, "filters");
  if (list == nullptr) return out;
  constexpr const char* kExpected = "a list of {name, extensions}";
  if (!list->is_array()) bad_arg("filters", kExpected);
  for (const auto& entry : *list) {
    const auto* extensions = find_arg(entry, "extensions");
    if (extensions == nullptr || !extensions->is_array()) bad_arg("filters", kExpected);
    FileFilter filter;
    if (const auto* name = find_arg(entry, "name")) {
      if (!name->is_string()) bad_arg("filters", kExpected);
      filter.name = name->get<std::string>();
    }
    for (const auto& ext : *extensions) {
      if (!ext.is_string() || ext.get_ref<const std::string&>().empty())
        bad_arg("filters", "extensions as non-empty text");
      std::string e = ext.get<std::string>();
      // One leading dot is dropped, so ".md" and "md" both give "md".
      if (e.front() == '.') e.erase(0, 1);
      filter.extensions.push_back(std::move(e));
    }
    out.push_back(std::move(filter));
  }
  return out;
}

/// Runs an argument reader and hands back what it read, or its refusal.
template <typename Read>
auto reading(Read read) -> Result<decltype(read())> {
  try {
    return read();
  } catch (const ArgumentError& e) {
    return fail(e.what());
  }
}

}  // namespace

Result<FileDialog> read_file_dialog_args(const nlohmann::json& args, FileDialogMode mode) {
  return reading([&] {
    const auto* nested = find_arg(args, "options");
    if (nested != nullptr && !nested->is_object()) bad_arg("options", "an object");
    // Everything below reads from `options`, so nested and top-level options take the same path.
    // When "options" is present, keys beside it are ignored.
    const nlohmann::json& options = nested != nullptr ? *nested : args;

    FileDialog dialog;
    dialog.mode = mode;
    dialog.title = optional_text_arg(options, "title").value_or("");
    dialog.default_path = optional_text_arg(options, "defaultPath");
    dialog.filters = read_filters(options);
    dialog.can_create_directories = flag_arg(options, "canCreateDirectories", true);
    bool directory = false;
    // For a save dialog "multiple" and "directory" are not read at all, so they neither change the
    // dialog nor cause a refusal, and the target is Files.
    if (mode == FileDialogMode::Open) {
      dialog.multiple = flag_arg(options, "multiple", false);
      directory = flag_arg(options, "directory", false);
    }
    dialog.target = directory ? FileDialogTarget::Folders : FileDialogTarget::Files;
    return dialog;
  });
}

std::string shown_message(std::string message) {
  std::size_t cut = std::min(message.size(), kMaxMessageBytes);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < cut; ++i) {
    if (message[i] == '\n' && ++lines > kMaxMessageLines) {
      cut = i;
      break;
    }
  }
  // Nothing was over a limit, so there is no mark to add. Past this point cut is below the size,
  // which keeps message[cut] in range in the loop below.
  if (cut == message.size()) return message;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  // If a three-byte character fills bytes 3999 to 4001, the cut moves from 4000 back to 3999 and
  // the character goes as a whole. The mark comes on top of the limit: three more bytes in UTF-8.
  message.resize(cut);
  message += "\u2026";
  return message;
}

Result<MessageDialog> read_dialog_args(const nlohmann::json& args, DialogButtons buttons,
                                       std::string_view default_title) {
  return reading([&] {
    MessageDialog dialog;
    dialog.buttons = buttons;
    dialog.message = shown_message(text_arg(args, "message"));
    // The default title serves only when the page gives none; a given title is used as it is.
    dialog.title = optional_text_arg(args, "title").value_or(std::string(default_title));
    const std::string kind = optional_text_arg(args, "kind").value_or("info");
    if (kind == "info") {
      dialog.kind = DialogKind::Info;
    } else if (kind == "warning") {
      dialog.kind = DialogKind::Warning;
    } else if (kind == "error") {
      dialog.kind = DialogKind::Error;
    } else {
      // Thrown inside `reading`, so the caller gets this text as a failed Result.
      throw ArgumentError("unknown dialog kind " + kind + ": expected info, warning or error");
    }
    // A label the page leaves out keeps the value MessageDialog starts with.
    if (auto label = optional_text_arg(args, "okLabel")) dialog.ok_label = *label;
    if (auto label = optional_text_arg(args, "yesButtonLabel")) dialog.yes_label = *label;
    if (auto label = optional_text_arg(args, "noButtonLabel")) dialog.no_label = *label;
    return dialog;
  });
}

Plugin make_dialog_plugin(DesktopServices& services, std::string startup_script) {
  Plugin plugin("dialog");
  plugin.startup_script(std::move(startup_script));
  // The product name titles a box that names none; it is known once the manifest is built.
  auto title = std::make_shared<std::string>();
  plugin.on_setup([title](const AppManifest& manifest) { *title = manifest.product_name; });

  // The handlers keep a reference to `services`, which must therefore outlive the plug-in. The
  // title is read through the shared pointer at each call, because the handlers are built before
  // set-up fills it in.
  auto show = [&services, title](DialogButtons buttons) {
    return [&services, title, buttons](const nlohmann::json& args, const Reply& reply) {
      auto dialog = read_dialog_args(args, buttons, *title);
      if (!dialog.is_ok()) {
        reply(fail(dialog.error_message()));
        return;
      }
      services.show_message_dialog(std::move(dialog).value(), [reply, buttons](bool accepted) {
        // Only `ask` passes the choice on; for `message` the reply just says that the box was
        // closed.
        reply(buttons == DialogButtons::YesNo ? CommandResult::ok(accepted) : CommandResult::ok());
      });
    };
  };
  plugin.command("message", show(DialogButtons::Ok));
  plugin.command("ask", show(DialogButtons::YesNo));

  auto choose = [&services](FileDialogMode mode) {
    return [&services, mode](const nlohmann::json& args, const Reply& reply) {
      auto dialog = read_file_dialog_args(args, mode);
      if (!dialog.is_ok()) {
        reply(fail(dialog.error_message()));
        return;
      }
      auto& chooser = dialog.value();
      // Read before the move below, which hands the chooser's contents away. The callback needs it
      // to choose between a list and a single path.
      const bool many = chooser.multiple;
      services.show_file_dialog(std::move(chooser),
                                [reply, many](std::optional<std::vector<std::string>> paths) {
                                  // No value and an empty list are both answered with null, which
                                  // also keeps front() off an empty list.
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
