/*
 * Checks which paths the file commands may touch, by laying out a temporary home with real folders
 * and links and asking a PathScope about them. The scope joins two things: entries read from the
 * application's capabilities, and the folders those entries stand for, found through the
 * environment and user-dirs.dirs. Links and environment values are put in place before the scope
 * is built, because the folders are looked up at that moment. A path is admitted for where it
 * resolves to, not for how it is written.
 */
#include "plugins/fs/scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/capabilities.h"
#include "support/temp_home.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
// The last part of the application's own folders, such as .local/share/app.quillmoor.desktop.
constexpr const char* kId = "app.quillmoor.desktop";

PathScope application_scope(const EnvLookup& env) {
  return PathScope(scope_entries_from_capabilities(testing::application_capabilities()),
                   resolve_scope_folders(env, kId));
}

/// A temporary home with its own XDG folders, removed afterwards.
class ScopeFixture : public ::testing::Test {
 protected:
  // Also called by hand between the cases of one test, so it must bear being run again: folders
  // that exist are accepted and the files are written anew.
  void SetUp() override {
    root_ = temp_.root();
    home_ = (root_ / "home").string();
    outside_ = (root_ / "outside").string();
    for (const char* d : {"home/Documents/sub", "home/Downloads", "home/Desktop", "home/.config", "outside",
                          "home/.local/share/app.quillmoor.desktop/notes/deep"}) {
      fs::create_directories(root_ / d);
    }
    std::ofstream(home_ + "/.bashrc") << "secret";
    std::ofstream(outside_ + "/x.txt") << "x";
    // Only HOME is set, so the folders fall back to their places under it until a test adds XDG
    // variables.
    env_ = {{"HOME", home_}};
  }
  [[nodiscard]] EnvLookup env() const {
    // Answers like getenv: nullptr for a name that is not set. The pointer leads into `env_`, so
    // it holds only while that entry is unchanged.
    return [this](const char* name) -> const char* {
      auto it = env_.find(name);
      return it == env_.end() ? nullptr : it->second.c_str();
    };
  }

  testing::TempHome temp_;
  fs::path root_;
  std::string home_;
  std::string outside_;
  std::map<std::string, std::string> env_;
};

TEST_F(ScopeFixture, AdmitsOnlyTheScopesEntries) {
  // Two links lead out of the scope, one through a folder and one straight to a file. The third
  // goes from Desktop to a file in Documents that does not exist yet, and is admitted because its
  // target would lie in the scope.
  fs::create_symlink(outside_, home_ + "/Documents/escape");
  fs::create_symlink(outside_ + "/x.txt", home_ + "/Downloads/link.txt");
  fs::create_symlink(home_ + "/Documents/a.md", home_ + "/Desktop/inside-link.md");
  const auto scope = application_scope(env());
  const std::string data = home_ + "/.local/share/" + kId;
  struct Case {
    std::string path;
    bool admitted;
  };
  // Documents, Downloads and Desktop admit themselves and their direct children, so Documents/sub
  // passes and Documents/sub/b.md does not. The application's folders admit any depth, even paths
  // not made yet. Under .local/state only logs is open. Names that merely begin alike, such as
  // Documentsx, must fail, so a plain prefix comparison would not do.
  const Case cases[] = {
      {home_ + "/Documents/a.md", true},
      {home_ + "/Documents", true},
      {home_ + "/Documents/", true},
      {home_ + "/Documents/sub/b.md", false},
      {home_ + "/Documents/sub", true},
      {home_ + "/Downloads/new.txt", true},
      {home_ + "/Desktop/x", true},
      {data, true},
      {data + "/notes/deep/c.json", true},
      {data + "/does/not/exist/yet.txt", true},
      {home_ + "/.config/" + kId + "/settings.json", true},
      {home_ + "/.cache/" + kId + "/a/b", true},
      {home_ + "/.local/state/" + kId + "/logs/today.log", true},
      {home_ + "/.local/state/" + kId + "/other.txt", false},
      {home_, false},
      {home_ + "/.bashrc", false},
      {home_ + "/Documents/../.bashrc", false},
      {home_ + "/Documents/./sub/../a.md", true},
      {data + "/../../../../.bashrc", false},
      {home_ + "/.local/share", false},
      {home_ + "/.local/share/" + kId + "-evil/x", false},
      {home_ + "/Documentsx/a.md", false},
      {home_ + "/Documents/escape/x.txt", false},
      {home_ + "/Documents/escape", false},
      {home_ + "/Downloads/link.txt", false},
      {home_ + "/Desktop/inside-link.md", true},
      {outside_ + "/x.txt", false},
      {"/etc/passwd", false},
      {"Documents/a.md", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto result = scope.check(c.path);
    EXPECT_EQ(result.is_ok(), c.admitted) << c.path;
    if (!result.is_ok()) {
      // The error repeats the path as the page wrote it, so it does not give away where a link
      // leads.
      EXPECT_EQ(result.error_message(), "forbidden path: " + c.path);
    }
  }
}

TEST_F(ScopeFixture, ActsOnTheResolvedPath) {
  fs::create_directories(outside_ + "/docs");
  fs::remove_all(home_ + "/Documents");
  // Documents now leads to a folder outside the home, which is where its files must be found.
  fs::create_symlink(outside_ + "/docs", home_ + "/Documents");
  const auto scope = application_scope(env());
  // A Documents folder that is itself a link is still the user's documents folder.
  const auto result = scope.check(home_ + "/Documents/a.md");
  ASSERT_TRUE(result.is_ok()) << result.error_message();
  // The caller gets the resolved path to act on, not the one it asked with. The expected side is
  // made canonical too, since the temporary folder may itself lie behind a link.
  EXPECT_EQ(result.value(), fs::canonical(outside_).string() + "/docs/a.md");
  // A link kept as itself (remove, rename, lstat) is checked where it lies.
  fs::create_symlink("/etc/passwd", outside_ + "/docs/pw");
  // With Keep the last link is not followed, so the path checked is docs/pw, a child of the
  // documents folder. With Follow it becomes /etc/passwd, which no entry covers.
  EXPECT_TRUE(scope.admits(home_ + "/Documents/pw", FinalLink::Keep));
  EXPECT_FALSE(scope.admits(home_ + "/Documents/pw", FinalLink::Follow));
}

// Were Documents to resolve to the home, its entry for direct children would open .bashrc and the
// like. Such a folder has to drop out of the scope, however the detour is written.
TEST_F(ScopeFixture, AFolderThatResolvesToHomeOrAboveAdmitsNothing) {
  struct Case {
    const char* how;
    std::function<void()> arrange;
  };
  const auto user_dirs = [this](const std::string& documents) {
    // The stream is a temporary that closes at the end of the statement, so the whole line is on
    // disk before the scope reads it.
    std::ofstream(home_ + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
  };
  const Case cases[] = {{"written as $HOME/.", [&] { user_dirs("$HOME/."); }},
                        {"written as $HOME/sub/..", [&] { user_dirs("$HOME/Documents/.."); }},
                        {"a link to the home folder",
                         [&] {
                           fs::remove_all(home_ + "/Documents");
                           fs::create_directory_symlink(home_, home_ + "/Documents");
                         }},
                        {"a link to the folder above home",
                         [&] {
                           fs::remove_all(home_ + "/Documents");
                           fs::create_directory_symlink(root_, home_ + "/Documents");
                         }},
                        {"a link to the root", [&] {
                           fs::remove_all(home_ + "/Documents");
                           fs::create_directory_symlink("/", home_ + "/Documents");
                         }}};
  for (const auto& c : cases) {
    // The link has to go before SetUp runs. create_directories would accept it as an existing
    // folder and make "sub" wherever it leads.
    fs::remove_all(home_ + "/Documents");  // a link left by the case before goes, not what it names
    fs::remove(home_ + "/.config/user-dirs.dirs");
    SetUp();
    c.arrange();
    const auto scope = application_scope(env());
    for (const std::string& path : {home_ + "/.bashrc", home_ + "/.profile", home_ + "/Documents/.bashrc",
                                    std::string("/etc/passwd"), home_}) {
      EXPECT_FALSE(scope.admits(path)) << c.how << ": " << path;
    }
    // One unusable folder does not take the others with it.
    EXPECT_TRUE(scope.admits(home_ + "/Downloads/x")) << c.how;
  }
}

TEST_F(ScopeFixture, ResolvesFoldersTheXdgWay) {
  // One variable of each sort: a plain path, one with a trailing slash to drop, a relative one to
  // ignore in favour of ~/.cache, and one for the logs. user-dirs.dirs must then be read from the
  // cfg folder and not from ~/.config.
  env_["XDG_CONFIG_HOME"] = root_.string() + "/cfg";
  env_["XDG_DATA_HOME"] = root_.string() + "/data/";
  env_["XDG_CACHE_HOME"] = "relative/ignored";
  env_["XDG_STATE_HOME"] = root_.string() + "/state";
  fs::create_directories(root_ / "cfg");
  std::ofstream(root_ / "cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                 "XDG_DOWNLOAD_DIR=\"" +
                                                     outside_ + "\"\n";
  const auto f = resolve_scope_folders(env(), kId);
  EXPECT_EQ(f.app_config, root_.string() + "/cfg/" + kId);
  EXPECT_EQ(f.app_data, root_.string() + "/data/" + kId);
  EXPECT_EQ(f.app_local_data, f.app_data);
  EXPECT_EQ(f.app_cache, home_ + "/.cache/" + kId);
  EXPECT_EQ(f.app_log, root_.string() + "/state/" + kId + "/logs");
  EXPECT_EQ(f.desktop, std::nullopt);  // set to home itself: disabled, never home's children
  EXPECT_EQ(f.documents, home_ + "/Papers");
  // A user folder may lie outside the home; what is ruled out is the home itself.
  EXPECT_EQ(f.downloads, outside_);

  // The lookup turns to ~/.config, which has no user-dirs.dirs, so the usual English folder names
  // apply.
  env_.erase("XDG_CONFIG_HOME");
  const auto defaults = resolve_scope_folders(env(), kId);
  EXPECT_EQ(defaults.desktop, home_ + "/Desktop");
  EXPECT_EQ(defaults.documents, home_ + "/Documents");
  EXPECT_EQ(defaults.downloads, home_ + "/Downloads");

  env_.clear();
  const auto none = resolve_scope_folders(env(), kId);
  EXPECT_EQ(none.app_data, std::nullopt);
  EXPECT_EQ(none.documents, std::nullopt);
  // Without HOME no folder is known. An empty home joined with "/Documents" would have opened a
  // folder at the root.
  EXPECT_FALSE(application_scope(env()).admits("/Documents/a.md"));
}

TEST(ScopeEntries, TheApplicationGrantsTheTwentySixEntriesInOrder) {
  using R = FolderRole;
  using M = PathMatch;
  std::vector<ScopeEntry> expected;
  // The five application folders are granted twice and the duplicates are kept: 2 x 5 x 2 makes
  // 20, and the three user folders with two entries each bring it to 26.
  for (int copy = 0; copy < 2; ++copy) {
    for (R role : {R::AppConfig, R::AppData, R::AppLocalData, R::AppCache, R::AppLog}) {
      expected.push_back({role, M::Folder});
      expected.push_back({role, M::Descendants});
    }
  }
  for (R role : {R::Desktop, R::Documents, R::Downloads}) {
    expected.push_back({role, M::Folder});
    expected.push_back({role, M::Children});
  }
  const auto entries = scope_entries_from_capabilities(testing::application_capabilities());
  ASSERT_EQ(entries.allow.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries.allow[i].role, expected[i].role) << i;
    EXPECT_EQ(entries.allow[i].match, expected[i].match) << i;
  }
  EXPECT_TRUE(entries.deny.empty());
  // Refused in turn: a folder that is no known role, text after the ** part, a plain path, and a
  // name one letter off a known one.
  for (const char* bad : {"$HOME/**", "$DOCUMENT/**/x", "/etc", "$DOCUMENTS"}) {
    EXPECT_EQ(parse_scope_pattern(bad), std::nullopt) << bad;
  }
}

TEST_F(ScopeFixture, DeniedEntryWins) {
  // The same entry is both allowed and denied, so the outcome depends on which list has the last
  // word.
  ScopeEntries entries{{{FolderRole::Documents, PathMatch::Children}},
                       {{FolderRole::Documents, PathMatch::Children}}};
  const PathScope scope(entries, resolve_scope_folders(env(), kId));
  EXPECT_FALSE(scope.admits(home_ + "/Documents/a.md"));
}

TEST(PathNormalise, ResolvesDotsLexically) {
  // None of these paths need exist. Going up from the root stays at the root, and doubled or
  // trailing slashes vanish.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/../c", "/a/c"}, {"/a/./b//c/", "/a/b/c"}, {"/../..", "/"}, {"/", "/"}, {"/a/b/../../..", "/"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_absolute_path(in), out) << in;
  EXPECT_EQ(normalize_absolute_path("a/b"), std::nullopt);
}

}  // namespace
}  // namespace qm
