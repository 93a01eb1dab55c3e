// The app plug-in: the manifest's facts and the listeners this platform has not.
#include "plugins/app/app_plugin.h"

#include <gtest/gtest.h>

#include "core/manifest/manifest.h"
#include "support/commands.h"

namespace qm {
namespace {

using testing::expect_all;

TEST(AppPlugin, AnswersTheManifestsFactsAndRefusesMobileListeners) {
  PluginHost host;
  // The environment comes in as a function, so the bundle type can be decided here without
  // touching the real process: with APPIMAGE set, the answer below is "appimage".
  host.add(make_app_plugin([](const char* name) -> const char* {
    return std::string_view(name) == "APPIMAGE" ? "/opt/quillmoor.AppImage" : nullptr;
  }));
  AppManifest manifest;
  manifest.product_name = "quillmoor";
  manifest.version = "1.1.0";
  manifest.identifier = "app.quillmoor.desktop";
  // The name, version and identifier are answered from this manifest, so setup comes before the
  // commands.
  host.setup(manifest);
  // A row holds the command, its arguments, the expected value and, for a refusal, the exact
  // error.
  expect_all(
      host,
      {
          {"plugin:app|name", {}, "quillmoor"},
          {"plugin:app|version", {}, "1.1.0"},
          {"plugin:app|framework_version", {}, "1.1.0"},
          {"plugin:app|identifier", {}, "app.quillmoor.desktop"},
          {"plugin:app|bundle_type", {}, "appimage"},
          {"plugin:app|register_listener",
           {{"event", "back"}},
           nullptr,
           "plugin:app|register_listener is not supported on Linux"},
          {"plugin:app|remove_listener", {}, nullptr, "plugin:app|remove_listener is not supported on Linux"},
      });
}

}  // namespace
}  // namespace qm
