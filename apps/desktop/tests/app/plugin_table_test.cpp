// What quillmoor registers, in what order.
#include "app/plugin_table.h"

#include <gtest/gtest.h>

#include "support/fake_services.h"

namespace qm {
namespace {

using testing::FakeServices;

TEST(PluginTable, RegistersThePluginsInTheirFixedOrder) {
  PluginHost host;
  FakeServices services;
  register_plugins(host, services, [](std::string_view) { return std::string(); });
  std::vector<std::string> names;
  for (const auto& plugin : host.plugins()) names.push_back(plugin.name());
  // The five plug-ins in their order, then the host's own groups.
  EXPECT_EQ(names,
            (std::vector<std::string>{"links", "fs", "dialog", "updater", "process", "app", "event", "path",
                                      "window", "webview", "resources", "menu", "tray", "image"}));
  EXPECT_THROW(host.add(Plugin("links")), std::logic_error);
}

}  // namespace
}  // namespace qm
