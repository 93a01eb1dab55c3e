// One close for every resource the page holds, whichever owner handed it out.
#include "core/plugin/resource_table.h"

#include <gtest/gtest.h>

#include <set>

#include "support/commands.h"

namespace qm {
namespace {

using testing::expect_all;

TEST(ResourcesPlugin, CloseEndsTheResourceAtItsOwnerOnce) {
  auto owners = std::make_shared<ResourceOwners>();
  // Both ids come from next_resource_id, so they differ between owners; close is given a number
  // alone and could not tell two equal ones apart.
  std::set<std::uint32_t> files{next_resource_id()}, updates{next_resource_id()};
  auto owner = [](std::set<std::uint32_t>& held) {
    // erase returns how many entries it removed, so the owner says true for an id it holds and
    // false once that id is gone. This is what makes the second close of the file fail.
    return [&held](std::uint32_t rid) { return held.erase(rid) > 0; };
  };
  owners->add(owner(files));
  owners->add(owner(updates));
  PluginHost host;
  host.add(make_resources_plugin(owners));
  // Copied out first, since a successful close erases the id from its set.
  const std::uint32_t file = *files.begin(), update = *updates.begin();
  EXPECT_NE(file, update);
  expect_all(
      host,
      {
          {"plugin:resources|close", {{"rid", update}}, nullptr},
          {"plugin:resources|close", {{"rid", file}}, nullptr},
          {"plugin:resources|close",
           {{"rid", file}},
           nullptr,
           ("resource id " + std::to_string(file) + " is invalid").c_str()},
          {"plugin:resources|close", {{"rid", -1}}, nullptr, "invalid args `rid`: expected a resource id"},
      });
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(updates.empty());
}

}  // namespace
}  // namespace qm
