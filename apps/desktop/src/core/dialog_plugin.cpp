#include "core/dialog_plugin.h"

#include <memory>

#include "core/manifest.h"

namespace qm {
namespace {

std::optional<std::string> text_arg(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

}  // namespace

std::variant<MessageDialog, std::string> read_dialog_args(const nlohmann::json& args, DialogButtons buttons,
                                                          std::string_view default_title) {
  MessageDialog dialog;
  dialog.buttons = buttons;
  const auto message = text_arg(args, "message");
  if (!message) return std::string("missing required key message");
  dialog.message = *message;
  dialog.title = text_arg(args, "title").value_or(std::string(default_title));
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
            reply(buttons == DialogButtons::YesNo ? CommandResult::ok(accepted) : CommandResult::ok());
          });
    };
  };
  plugin.command("message", show(DialogButtons::Ok));
  plugin.command("ask", show(DialogButtons::YesNo));
  return plugin;
}

}  // namespace qm
