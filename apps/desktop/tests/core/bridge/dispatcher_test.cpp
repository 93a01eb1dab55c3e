/*
 * Checks the dispatcher and the two host commands behind it, get_data_dir and check_for_updates.
 * The dispatcher tests build a HostInfo over a fake environment, pass it with a one-thread pool to
 * a Dispatcher, and mostly turn its callback answers into plain values through a promise. The
 * remaining tests call the command functions directly, without dispatcher or pool, to pin down how
 * the data path is resolved and how the version is printed.
 */
#include "core/bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "support/temp_home.h"

namespace qm {
namespace {

// By default only HOME is set, so the data directory resolves below /home/ann/.local/share; an
// empty map stands for an environment without a home.
HostInfo info(std::map<std::string, std::string> vars = {{"HOME", "/home/ann"}}) {
  return HostInfo{"app.quillmoor.desktop", "1.1.0", testing::fake_env(std::move(vars))};
}

/// Dispatches and waits for the answer; nullopt when the dispatcher does not own the name.
std::optional<CommandResult> call(const Dispatcher& d, std::string_view name, nlohmann::json args = nullptr) {
  // std::promise only moves, so sharing it keeps the callback copyable and the promise alive until
  // the answer is set.
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto answer = promise->get_future();
  // On false the callback must not be awaited: the promise held here would never be set and get()
  // would block forever.
  if (!d.dispatch(name, args, [promise](CommandResult r) { promise->set_value(std::move(r)); }))
    return std::nullopt;
  return answer.get();
}

TEST(Dispatcher, AnswersItsTwoCommandsWhateverTheArguments) {
  WorkerPool pool(1);
  const Dispatcher d(info(), pool);
  // Null, an unrelated object and a bare number must all give the same answers, so neither command
  // may start reading its arguments.
  for (const nlohmann::json& args :
       {nlohmann::json(nullptr), nlohmann::json{{"path", "/etc"}}, nlohmann::json(42)}) {
    const auto dir = call(d, "get_data_dir", args);
    ASSERT_TRUE(dir && dir->is_ok());
    EXPECT_EQ(dir->value(), "/home/ann/.local/share/app.quillmoor.desktop");
    const auto version = call(d, "check_for_updates", args);
    ASSERT_TRUE(version && version->is_ok());
    EXPECT_EQ(version->value(), "Current version: 1.1.0");
  }
}

TEST(Dispatcher, MatchesNamesExactly) {
  WorkerPool pool(1);
  const Dispatcher d(info(), pool);
  for (const char* name : {"Get_Data_Dir", "get_data_dir ", "get_data_di", "check_for_update",
                           "CHECK_FOR_UPDATES", "plugin:dialog|ask", ""}) {
    EXPECT_EQ(call(d, name), std::nullopt) << name;
  }
}

TEST(Dispatcher, CheckForUpdatesRunsOffTheCallingThread) {
  WorkerPool pool(1);
  const Dispatcher d(info(), pool);
  std::promise<std::thread::id> where;
  auto answered_on = where.get_future();
  // The callback captures the promise by reference, so the test has to wait on the future before
  // its locals go away.
  ASSERT_TRUE(d.dispatch("check_for_updates", nullptr,
                         [&](CommandResult) { where.set_value(std::this_thread::get_id()); }));
  EXPECT_NE(answered_on.get(), std::this_thread::get_id());
}

TEST(HostCommands, DataDirFollowsXdgDataHomeAndNeverCreatesIt) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> path;  // nullopt: "unknown path"
  };
  // An absolute XDG_DATA_HOME wins and its trailing slash is not doubled; a relative one is
  // ignored in favour of HOME. Each of the two invalid UTF-8 bytes becomes one U+FFFD, and without
  // an absolute HOME there is no path.
  const Case cases[] = {
      {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/srv/data/"}}, "/srv/data/app.quillmoor.desktop"},
      {{{"HOME", "/home/ann/"}, {"XDG_DATA_HOME", "rel"}}, "/home/ann/.local/share/app.quillmoor.desktop"},
      {{{"HOME", "/home/b\xff\xfe"}}, "/home/b\xEF\xBF\xBD\xEF\xBF\xBD/.local/share/app.quillmoor.desktop"},
      {{}, std::nullopt},
      {{{"HOME", "relative"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = get_data_dir(info(c.env));
    if (c.path) {
      ASSERT_TRUE(r.is_ok()) << *c.path;
      EXPECT_EQ(r.value(), *c.path);
      // dump() throws on invalid UTF-8 by default, so this shows that the path can be sent as
      // JSON.
      EXPECT_NO_THROW((void)r.value().dump());
    } else {
      ASSERT_FALSE(r.is_ok());
      EXPECT_EQ(r.error_message(), "unknown path");
    }
  }
  EXPECT_FALSE(std::filesystem::exists("/srv/data/app.quillmoor.desktop"));
}

TEST(HostCommands, CheckForUpdatesPrintsTheParsedVersion) {
  for (auto [version, text] : {std::pair{"1.1.0", "Current version: 1.1.0"},
                               std::pair{"2.0.0-beta.1+7", "Current version: 2.0.0-beta.1+7"}}) {
    auto i = info();
    i.version = version;
    EXPECT_EQ(check_for_updates(i).value(), text);
  }
}

}  // namespace
}  // namespace qm
