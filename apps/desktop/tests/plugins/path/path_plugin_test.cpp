// The path queries: the platform's folders by name and the text operations on paths.
#include "plugins/path/path_plugin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <map>

#include "core/manifest/manifest.h"
#include "plugins/path/base_directories.h"
#include "support/commands.h"
#include "support/temp_home.h"

namespace qm {
namespace {

using nlohmann::json;

using testing::fake_env;

// The smallest environment that still names a home, so rows using it show the defaults below that
// home, such as `.local/share` for data.
const EnvLookup kHomeOnly = fake_env({{"HOME", "/home/ann"}});

// One lookup and its result. Each row sets exactly one of `folder` and `error`, and the loop picks
// its checks by whether `folder` is null.
struct FolderCase {
  const char* name;
  EnvLookup env;
  const char* folder;  // nullptr: an error is expected
  const char* error;
};

TEST(BaseDirectories, NamesResolveToThisPlatformsFolders) {
  // Gives each variable a value that differs from its default, so a row shows which one was read.
  // The slash at the end of `/d/` is deliberate: the answers must come out as `/d` and
  // `/d/app.test`, without a doubled or trailing slash.
  const auto xdg = fake_env({{"HOME", "/home/ann"},
                             {"XDG_DATA_HOME", "/d/"},
                             {"XDG_CONFIG_HOME", "/c"},
                             {"XDG_CACHE_HOME", "/k"},
                             {"XDG_STATE_HOME", "/s"},
                             {"XDG_RUNTIME_DIR", "/run/user/1000"},
                             {"TMPDIR", "/var/tmp"}});
  // Names are matched by case, so `AppData` is an unknown directory, while a known name whose
  // variable is missing gives `unknown path`. `runtime` has no default below the home, and a
  // relative HOME counts as no home at all.
  const FolderCase cases[] = {
      {"appData", kHomeOnly, "/home/ann/.local/share/app.test", nullptr},
      {"appData", xdg, "/d/app.test", nullptr},
      {"appLocalData", xdg, "/d/app.test", nullptr},
      {"appConfig", xdg, "/c/app.test", nullptr},
      {"appCache", xdg, "/k/app.test", nullptr},
      {"appLog", xdg, "/s/app.test/logs", nullptr},
      {"data", xdg, "/d", nullptr},
      {"config", kHomeOnly, "/home/ann/.config", nullptr},
      {"document", kHomeOnly, "/home/ann/Documents", nullptr},
      {"download", kHomeOnly, "/home/ann/Downloads", nullptr},
      {"audio", kHomeOnly, "/home/ann/Music", nullptr},
      {"font", xdg, "/d/fonts", nullptr},
      {"executable", kHomeOnly, "/home/ann/.local/bin", nullptr},
      {"home", kHomeOnly, "/home/ann", nullptr},
      {"temp", kHomeOnly, "/tmp", nullptr},
      {"temp", xdg, "/var/tmp", nullptr},
      {"runtime", xdg, "/run/user/1000", nullptr},
      {"runtime", kHomeOnly, nullptr, "unknown path"},
      {"appData", fake_env({}), nullptr, "unknown path"},
      {"home", fake_env({{"HOME", "relative"}}), nullptr, "unknown path"},
      {"resource", kHomeOnly, nullptr,
       "the resource folder is not supported on Linux: the program carries its files inside it"},
      {"AppData", kHomeOnly, nullptr, "unknown directory AppData"},
  };
  for (const auto& c : cases) {
    const auto r = resolve_base_directory(c.name, c.env, "app.test");
    if (c.folder != nullptr) {
      ASSERT_TRUE(r.is_ok()) << c.name << ": " << r.error_message();
      EXPECT_EQ(r.value(), c.folder) << c.name;
    } else {
      EXPECT_EQ(r.error_message(), c.error) << c.name;
    }
  }
  // Every name offered resolves once the environment names a home (the resource folder aside).
  for (auto name : base_directory_names()) {
    // The table above already expects `resource` to be refused on this platform. The full
    // environment is used here because `runtime` fails with a home alone.
    if (name == "resource") continue;
    const auto r = resolve_base_directory(name, xdg, "app.test");
    EXPECT_TRUE(r.is_ok() && r.value().starts_with("/")) << name << ": " << r.error_message();
  }
}

// Runs the queries through a plug-in host, as commands with JSON arguments, so argument checks and
// answers are tested together with the path functions.
class PathPluginTest : public ::testing::Test {
 protected:
  // The plug-in is added before `setup` hands out the manifest. The identifier set here is the
  // last part of the expected app folders, as in `/home/ann/.local/share/app.test`.
  void SetUp() override {
    host_.add(make_path_plugin(fake_env({{"HOME", "/home/ann"}})));
    AppManifest manifest;
    manifest.identifier = "app.test";
    host_.setup(manifest);
  }
  // Adds the group prefix, so `normalize` is sent as `plugin:path|normalize`.
  CommandResult call(const std::string& command, const json& args) {
    return testing::call_command(host_, "plugin:path|" + command, args);
  }
  PluginHost host_;
};

TEST_F(PathPluginTest, AnswersEachQuery) {
  // `resolve` starts relative paths at the working directory, which depends on where the tests
  // run, so the expected answer has to be built from it.
  char cwd[PATH_MAX] = {};
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  struct Case {
    const char* command;
    json args;
    json answer;
  };
  // `join` and `resolve` treat a later absolute part differently: joining `a` and `/b` gives
  // `a/b`, while resolving `x`, `/abs`, `z/` starts over at `/abs` and gives `/abs/z`. `normalize`
  // keeps a trailing slash, `resolve` drops it. When the working directory is `/`, appending `/y`
  // to it would give `//y`, hence the separate answer in that row. A leading dot starts a name,
  // not an extension, so `.bashrc` has none and `.md` is not cut down to nothing.
  const Case cases[] = {
      {"resolve_directory", {{"directory", "appData"}}, "/home/ann/.local/share/app.test"},
      {"resolve_directory",
       {{"directory", "document"}, {"path", "notes/../a.md"}},
       "/home/ann/Documents/a.md"},
      {"normalize", {{"path", "/a//b/./c/../d/"}}, "/a/b/d/"},
      {"normalize", {{"path", "a/../../b"}}, "../b"},
      {"normalize", {{"path", "/.."}}, "/"},
      {"normalize", {{"path", ""}}, "."},
      {"join", {{"paths", {"/a", "b/", "../c", "", "d.md"}}}, "/a/c/d.md"},
      {"join", {{"paths", {"a", "/b"}}}, "a/b"},
      {"join", {{"paths", json::array()}}, "."},
      {"resolve", {{"paths", {"x", "../y"}}}, here == "/" ? "/y" : here + "/y"},
      {"resolve", {{"paths", {"x", "/abs", "z/"}}}, "/abs/z"},
      {"dirname", {{"path", "/a/b/c.md"}}, "/a/b"},
      {"dirname", {{"path", "/a/b/"}}, "/a"},
      {"dirname", {{"path", "/a"}}, "/"},
      {"dirname", {{"path", "c.md"}}, "."},
      {"extname", {{"path", "/a/notes.tar.gz"}}, "gz"},
      {"extname", {{"path", "/a/.bashrc"}}, ""},
      {"extname", {{"path", "/a.d/file"}}, ""},
      {"basename", {{"path", "/a/b/c.md/"}}, "c.md"},
      {"basename", {{"path", "/a/c.md"}, {"ext", ".md"}}, "c"},
      {"basename", {{"path", "/a/.md"}, {"ext", ".md"}}, ".md"},
      {"is_absolute", {{"path", "/a"}}, true},
      {"is_absolute", {{"path", "a/b"}}, false},
  };
  for (const auto& c : cases) {
    const auto r = call(c.command, c.args);
    ASSERT_TRUE(r.is_ok()) << c.command << " " << c.args.dump() << ": " << r.error_message();
    EXPECT_EQ(r.value(), c.answer) << c.command << " " << c.args.dump();
  }
}

TEST_F(PathPluginTest, RefusesBadArguments) {
  // In order: a missing argument, text in place of a list, a list with a number in it, a number in
  // place of text, and an unknown folder name.
  const std::pair<const char*, json> cases[] = {
      {"normalize", json::object()},
      {"join", {{"paths", "a/b"}}},
      {"join", {{"paths", {"a", 3}}}},
      {"is_absolute", {{"path", 1}}},
      {"resolve_directory", {{"directory", "nowhere"}}},
  };
  for (const auto& [command, args] : cases) {
    const auto r = call(command, args);
    EXPECT_FALSE(r.is_ok()) << command << " " << args.dump();
  }
  // The loop only asks for a failure; these two calls also pin the wording, which names the
  // offending argument or directory.
  EXPECT_EQ(call("normalize", json::object()).error_message(), "invalid args `path`: expected text");
  EXPECT_EQ(call("resolve_directory", {{"directory", "nowhere"}}).error_message(),
            "unknown directory nowhere");
}

}  // namespace
}  // namespace qm
