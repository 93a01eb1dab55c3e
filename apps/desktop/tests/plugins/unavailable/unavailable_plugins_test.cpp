// Granted groups this host does not offer answer why.
#include "plugins/unavailable/unavailable_plugins.h"

#include <gtest/gtest.h>

#include "support/commands.h"

namespace qm {
namespace {

using testing::expect_all;

// The error must tell a command this platform lacks from one this host has no feature for. Both
// kinds occur within the menu and the tray group, so the reason depends on the command and not on
// the group alone.
TEST(UnavailablePlugins, AnswerWhyInsteadOfLookingMistyped) {
  PluginHost host;
  // Each plug-in is moved into the host; the temporary list lives until the loop ends.
  for (auto& plugin : make_unavailable_plugins()) host.add(std::move(plugin));
  expect_all(
      host,
      {
          {"plugin:menu|new", {}, nullptr, "plugin:menu|new is not available: this host has no native menus"},
          {"plugin:menu|set_as_help_menu_for_nsapp",
           {},
           nullptr,
           "plugin:menu|set_as_help_menu_for_nsapp is not supported on Linux"},
          {"plugin:tray|set_icon_as_template",
           {},
           nullptr,
           "plugin:tray|set_icon_as_template is not supported on Linux"},
          {"plugin:tray|set_tooltip",
           {},
           nullptr,
           "plugin:tray|set_tooltip is not available: this host has no tray icon"},
          {"plugin:image|rgba",
           {},
           nullptr,
           "plugin:image|rgba is not available: this host has no native images"},
      });
}

}  // namespace
}  // namespace qm
