// The bridge: who may call what, routing, and the answers the page receives.
#include "core/bridge/bridge.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/bridge/origin.h"
#include "core/command/names.h"
#include "support/fake_services.h"
#include "support/param_names.h"

namespace qm {
namespace {

using testing::Answer;

// Checks the bridge between page and host: who is refused, where a request is routed, and what the
// page receives. The fixture offers one plug-in, echo, and a host-command callback that records
// each name it is given; bridge() joins them to a permission table, and a test hands the result a
// sender, a message and a reply. Other tests cover the plain functions for answers, command names
// and origins. The callbacks hold the fixture's address, so it must stay in place and outlive its
// bridges.
struct Fixture {
  PluginHost plugins;
  std::vector<std::string> host_calls;
  Fixture() {
    Plugin echo("echo");
    echo.sync_command("say", [](const nlohmann::json& args) { return CommandResult::ok(args); });
    echo.command("later", [this](const nlohmann::json&, Reply reply) { kept = std::move(reply); });
    echo.sync_command("throws",
                      [](const nlohmann::json&) -> CommandResult { throw std::runtime_error("broken"); });
    plugins.add(std::move(echo));
  }
  // Each call builds a new bridge over the same plug-ins and the same record of host calls. With
  // no to_request_thread, the tests read the answer as soon as handle returns.
  Bridge bridge(ToRequestThread to_request_thread = {}) {
    // Granted names include two that nothing answers, so the bridge's own not-found answer shows.
    std::vector<CommandGrant> grants;
    for (const char* name : {"plugin:echo|say", "plugin:echo|later", "plugin:echo|throws", "plugin:echo|nope",
                             "plugin:other|say"}) {
      grants.push_back({name, std::string(kMainWindow), ExecutionContext::Local});
    }
    return Bridge(
        plugins,
        [this](std::string_view name, const nlohmann::json&, const Reply& reply) {
          // Recorded before the name is looked at, so even a command declined here leaves a trace.
          // Returning false makes the bridge answer "not found"; returning true means the reply
          // has been taken care of.
          host_calls.emplace_back(name);
          if (name != "get_data_dir") return false;
          reply(CommandResult::ok("/data/dir"));
          return true;
        },
        PermissionTable(std::string(kAppOrigin), std::move(grants)), std::move(to_request_thread));
  }
  Reply kept;
};

struct RouteCase {
  std::string window;
  std::string origin;
  std::string message;
  bool ok;
  std::string value_or_error;  // JSON text of the value, or the error
};

// GoogleTest finds this function through the namespace of RouteCase, so it has to stay beside the
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.window << " at " << (c.origin.empty() ? "(no origin)" : c.origin) << ": " << c.message;
}

class BridgeRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(BridgeRoute, AnswersOnlyMainOnOwnOrigin) {
  const RouteCase& c = GetParam();
  Fixture f;
  Answer answer;
  f.bridge().handle({c.window, c.origin}, c.message, answer.reply());
  ASSERT_TRUE(answer.called);
  EXPECT_EQ(answer.ok, c.ok) << c.message;
  EXPECT_EQ(c.ok ? answer.value.dump() : answer.error, c.value_or_error);
}

const std::string kOwn(kAppOrigin);

// A refused sender gets the ACL text even for a command that exists, while a granted name without
// a handler gets "not found". The origin ending in app.evil begins with the real one, so comparing
// only the start would let it in. Missing arguments count as an empty object, but a list is an
// error.
INSTANTIATE_TEST_SUITE_P(
    Requests, BridgeRoute,
    ::testing::Values(
        RouteCase{"main", kOwn, R"({"cmd":"plugin:echo|say","args":{"a":1}})", true, R"({"a":1})"},
        RouteCase{"main", kOwn, R"({"cmd":"plugin:echo|say"})", true, "{}"},
        RouteCase{"main", kOwn, R"({"cmd":"get_data_dir","args":{"x":1}})", true, R"("/data/dir")"},
        RouteCase{"main", kOwn, R"({"cmd":"Get_Data_Dir"})", false, "Command Get_Data_Dir not found"},
        RouteCase{"main", kOwn, R"({"cmd":"plugin:echo|nope"})", false, "Command plugin:echo|nope not found"},
        RouteCase{"main", kOwn, R"({"cmd":"plugin:other|say"})", false, "Command plugin:other|say not found"},
        RouteCase{"main", kOwn, R"({"cmd":"plugin:echo|throws"})", false, "broken"},
        RouteCase{"main", "https://evil.example", R"({"cmd":"plugin:echo|say"})", false,
                  "Command plugin:echo|say not allowed by ACL"},
        RouteCase{"main", "https://evil.example", R"({"cmd":"get_data_dir"})", false,
                  "Command get_data_dir not allowed by ACL"},
        RouteCase{"main", "quillmoor://app.evil", R"({"cmd":"plugin:echo|say"})", false,
                  "Command plugin:echo|say not allowed by ACL"},
        RouteCase{"main", "", R"({"cmd":"get_data_dir"})", false, "Command get_data_dir not allowed by ACL"},
        RouteCase{"other", kOwn, R"({"cmd":"plugin:echo|say"})", false,
                  "Command plugin:echo|say not allowed by ACL"},
        RouteCase{"main", kOwn, R"({"cmd":"plugin:echo|say","args":[1]})", false,
                  "invalid arguments for plugin:echo|say: expected an object"},
        RouteCase{"main", kOwn, R"({"cmd":42})", false,
                  R"(invalid bridge request: expected {"cmd": text, "args": object})"},
        RouteCase{"main", kOwn, "not json", false,
                  R"(invalid bridge request: expected {"cmd": text, "args": object})"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
      const RouteCase& c = info.param;
      return testing::case_name(info.index, c.window + " " + origin_of(c.origin) + " " + c.message);
    });

TEST(Bridge, RefusedSendersNeverReachTheHostCommands) {
  Fixture f;
  // The second sender has the right window and origin and fails only because it is a child frame.
  for (const RequestSender& sender :
       {RequestSender{"main", "https://evil.example"}, RequestSender{"main", kOwn, SenderFrame::Child}}) {
    Answer answer;
    f.bridge().handle(sender, R"({"cmd":"get_data_dir"})", answer.reply());
    EXPECT_EQ(answer.error, "Command get_data_dir not allowed by ACL") << sender.origin;
  }
  Answer ungranted;
  f.bridge().handle({"main", kOwn}, R"({"cmd":"plugin:echo|secret"})", ungranted.reply());
  EXPECT_EQ(ungranted.error, "Command plugin:echo|secret not allowed by ACL");
  // Since the callback notes a name before deciding on it, an empty list proves that it was never
  // called.
  EXPECT_TRUE(f.host_calls.empty());
}

TEST(Bridge, AsynchronousCommandAnswersLaterAndOnlyOnce) {
  Fixture f;
  int calls = 0;
  f.bridge().handle({"main", kOwn}, R"({"cmd":"plugin:echo|later"})", [&](CommandResult r) {
    ++calls;
    EXPECT_EQ(r.value(), true);
  });
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(f.kept);
  f.kept(CommandResult::ok(true));
  // The reply itself drops a second answer, as the temporary bridge that made it is gone by now.
  // Were it passed on, the count would be 2.
  f.kept(CommandResult::ok(false));
  EXPECT_EQ(calls, 1);
}

TEST(Bridge, RefusesMessagesNestedTooDeepBeforeAnyHandlerSeesThem) {
  Fixture f;
  const auto nested = [](std::size_t depth) {
    return R"({"cmd":"plugin:echo|say","args":{"a":)" + std::string(depth, '[') + std::string(depth, ']') +
           "}}";
  };
  Answer deep, limit;
  // Two levels are the message and its arguments.
  f.bridge().handle({"main", kOwn}, nested(100000), deep.reply());
  // 2 + 62 makes exactly 64 levels, the deepest message still accepted; 63 would make 65 and be
  // refused.
  f.bridge().handle({"main", kOwn}, nested(62), limit.reply());
  EXPECT_EQ(deep.error, "invalid bridge request: nested deeper than 64 levels");
  EXPECT_TRUE(limit.ok) << limit.error;
}

// A long request is read on a worker and routed on the request thread; the thread that received it
// goes on at once.
TEST(Bridge, ALongRequestIsReadAwayFromTheThreadThatDeliversRequests) {
  Fixture f;
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::function<void()>> back;  // tasks brought back to the request thread
  const std::thread::id request_thread = std::this_thread::get_id();
  std::thread::id read_on;
  // Plays the request thread's queue: a worker leaves its task here and the test runs it later.
  // The lock guards both back and read_on, which the workers write.
  const Bridge bridge = f.bridge([&](std::function<void()> task) {
    const std::lock_guard hold(lock);
    read_on = std::this_thread::get_id();
    back.push_back(std::move(task));
    arrived.notify_all();
  });
  const std::string text(kReadOnWorkerBytes + 1000, 'x');
  Answer long_one, short_one, broken;
  bridge.handle({"main", kOwn}, R"({"cmd":"plugin:echo|say","args":{"text":")" + text + R"("}})",
                long_one.reply());
  bridge.handle({"main", kOwn}, R"({"cmd":"plugin:echo|say","args":{"n":1}})", short_one.reply());
  bridge.handle({"main", kOwn}, "[" + std::string(kReadOnWorkerBytes, ' ') + "]", broken.reply());
  EXPECT_TRUE(short_one.ok);  // answered while the long one is read
  // However fast the worker is, no answer can be here yet, because the routing waits in back until
  // the loop below runs it.
  EXPECT_FALSE(long_one.called);
  std::unique_lock wait(lock);
  ASSERT_TRUE(arrived.wait_for(wait, std::chrono::seconds(60), [&] { return back.size() == 2; }));
  EXPECT_NE(read_on, request_thread);
  // The tasks run with the lock still held, so none of them may hand in another task, which would
  // take the same lock on the same thread.
  for (auto& task : back) task();
  ASSERT_TRUE(long_one.ok) << long_one.error;
  EXPECT_EQ(long_one.value["text"].get_ref<const std::string&>().size(), text.size());
  EXPECT_EQ(broken.error, "invalid bridge request: expected {\"cmd\": text, \"args\": object}");
}

TEST(Bridge, ARequestPastTheHardBoundIsRefusedWithTheReasonUnread) {
  Fixture f;
  // Never touched: the bound is checked before a byte is read.
  const std::size_t size = kMaxRequestBytes + (std::size_t{1} << 20);
  // Reserves addresses without memory behind them, so a message of 257 MiB (256 + 1) costs almost
  // nothing as long as its pages are not read.
  void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  Answer answer;
  // The message is a view into the pages, and they are unmapped as soon as handle returns, so the
  // refusal must be complete by then.
  f.bridge([](std::function<void()> task) {
     task();
   }).handle({"main", kOwn}, std::string_view(static_cast<const char*>(pages), size), answer.reply());
  ::munmap(pages, size);
  EXPECT_EQ(answer.error, "invalid bridge request: 257 MiB is more than the 256 MiB one request may carry");
}

TEST(Bridge, EncodesAnswersForThePageScript) {
  using nlohmann::json;
  EXPECT_EQ(json::parse(encode_reply(CommandResult::ok(json{{"v", 1}}))),
            json::parse(R"({"ok":true,"value":{"v":1}})"));
  EXPECT_EQ(json::parse(encode_reply(CommandResult::ok())), json::parse(R"({"ok":true,"value":null})"));
  EXPECT_EQ(json::parse(encode_reply(CommandResult::error("Command x not found"))),
            json::parse(R"({"ok":false,"error":"Command x not found"})"));
  // The byte FF is never valid in UTF-8, and the JSON library by default throws on it when
  // writing. The encoder puts U+FFFD in its place, whose three bytes are EF BF BD, so the page
  // still gets an answer.
  EXPECT_EQ(nlohmann::json::parse(encode_reply(CommandResult::ok(std::string("bad \xff byte"))))["value"],
            "bad \xEF\xBF\xBD byte");
}

TEST(CommandName, OneSchemeForPluginCommands) {
  EXPECT_EQ(plugin_command_name("dialog", "ask"), "plugin:dialog|ask");
  const auto parts = parse_plugin_command_name("plugin:dialog|ask");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->plugin, "dialog");
  EXPECT_EQ(parts->command, "ask");
  for (const char* bad :
       {"get_data_dir", "plugin:dialog", "plugin:|ask", "plugin:dialog|", "Plugin:dialog|ask"}) {
    EXPECT_FALSE(parse_plugin_command_name(bad)) << bad;
  }
}

TEST(Origin, OfAddresses) {
  // Scheme and host become lower case, a port is kept and a user part is dropped: user@evil yields
  // the host evil. A blob address takes the origin of the address inside it. Without a host the
  // origin is empty, which the bridge refuses.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"quillmoor://app/index.html", "quillmoor://app"},
      {"QUILLMOOR://APP/notes/abc?x=1", "quillmoor://app"},
      {"quillmoor://app", "quillmoor://app"},
      {"quillmoor://app.evil/", "quillmoor://app.evil"},
      {"quillmoor://user@evil/", "quillmoor://evil"},
      {"https://example.com:8443/a", "https://example.com:8443"},
      {"file:///etc/passwd", ""},
      {"about:blank", ""},
      {"blob:quillmoor://app/6d1f", "quillmoor://app"},
      {"blob:https://evil.example/6d1f", "https://evil.example"},
      {"mailto:a@b.c", ""},
      {"", ""}};
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

TEST(Origin, TheTopFrameShowsOnlyTheApplicationsOwnPages) {
  // Stricter than comparing origins: the blob address has the application's origin by origin_of,
  // yet is not one of its pages.
  const std::pair<const char*, bool> cases[] = {
      {"quillmoor://app/", true},
      {"quillmoor://app/notes/a?x=1", true},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"blob:quillmoor://app/5f1c", false},
      {"BLOB:quillmoor://app/5f1c", false},
      {"data:text/html,<p>x", false},
      {"quillmoor://app.evil/", false},
      {"https://example.com/", false},
      {"", false},
  };
  for (const auto& [uri, shown] : cases) EXPECT_EQ(is_app_document(uri), shown) << uri;
}

TEST(Origin, EntryAddressOpensTheHostPageAtTheRoot) {
  // An empty page and index.html at the root both become the bare root address; the same file name
  // inside notes is kept in full.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"index.html", "quillmoor://app/"},
      {"/index.html", "quillmoor://app/"},
      {"", "quillmoor://app/"},
      {"today", "quillmoor://app/today"},
      {"notes/index.html", "quillmoor://app/notes/index.html"}};
  for (const auto& [page, address] : cases) EXPECT_EQ(entry_address(page), address) << page;
}

}  // namespace
}  // namespace qm
