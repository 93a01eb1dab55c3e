// Events: the page's listeners are called back through the bridge's callback channel.
#include "plugins/event/event_plugin.h"

#include <gtest/gtest.h>

#include "support/commands.h"
#include "support/fake_services.h"

namespace qm {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::FakeServices;

// Each test gets a host with just the event plug-in on it. What the plug-in sends to the page
// lands in `services_.callbacks`, where the tests read it. `services_` is declared before `host_`,
// so it is destroyed after the plug-in that was built on it.
class EventPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.add(make_event_plugin(services_)); }

  // Adds the plug-in's prefix, so the tests can write "listen" for "plugin:event|listen".
  CommandResult call(const std::string& command, const json& args) {
    return testing::call_command(host_, "plugin:event|" + command, args);
  }
  // Returns the event id the plug-in gave the listener, which is not the page's callback id passed
  // as `handler`. A refused listen is recorded as a failure and gives 0, so the test can run on.
  std::uint64_t listen(const json& args) {
    const auto r = call("listen", args);
    EXPECT_TRUE(r.is_ok()) << r.error_message();
    return r.is_ok() ? r.value().get<std::uint64_t>() : 0;
  }
  /// (callback id, event id) of each callback made since the last look.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> delivered() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& c : services_.callbacks) {
      EXPECT_EQ(c.window, "main");
      out.emplace_back(c.id, c.payload["id"].get<std::uint64_t>());
    }
    // Emptying the list makes the next look show newer callbacks only.
    services_.callbacks.clear();
    return out;
  }

  FakeServices services_;
  PluginHost host_;
};

TEST_F(EventPluginTest, EmitReachesEveryListenerOfThatEventWithItsPayload) {
  const auto saved = listen({{"event", "note-saved"}, {"handler", 7}});
  // This listener asks for one window, yet a plain emit, which names no target, reaches it as
  // well.
  const auto saved_in_main = listen({{"event", "note-saved"}, {"handler", 8}, {"target", "main"}});
  listen({{"event", "other"}, {"handler", 9}});
  ASSERT_TRUE(call("emit", {{"event", "note-saved"}, {"payload", {{"id", "n1"}}}}).is_ok());
  // The payload is looked at before `delivered()`, which empties the list.
  ASSERT_EQ(services_.callbacks.size(), 2u);
  EXPECT_EQ(services_.callbacks[0].payload,
            json({{"event", "note-saved"}, {"id", saved}, {"payload", {{"id", "n1"}}}}));
  EXPECT_EQ(delivered(),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{7, saved}, {8, saved_in_main}}));
}

TEST_F(EventPluginTest, EmitToReachesListenersOfThatTargetOrOfAny) {
  // The targets come in two spellings, an object with a kind or plain text. The text "main" in the
  // first emit must match the object {Window, main} here.
  const auto any = listen({{"event", "e"}, {"handler", 1}, {"target", {{"kind", "Any"}}}});
  const auto main =
      listen({{"event", "e"}, {"handler", 2}, {"target", {{"kind", "Window"}, {"label", "main"}}}});
  listen({{"event", "e"}, {"handler", 3}, {"target", "settings"}});
  using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  ASSERT_TRUE(call("emit_to", {{"event", "e"}, {"target", "main"}}).is_ok());
  EXPECT_EQ(delivered(), (Calls{{1, any}, {2, main}}));
  ASSERT_TRUE(
      call("emit_to", {{"event", "e"}, {"target", {{"kind", "Window"}, {"label", "nowhere"}}}}).is_ok());
  // No listener has the label "nowhere", but the one for any target still hears it, and the emit
  // counts as a success.
  EXPECT_EQ(delivered(), (Calls{{1, any}}));
  EXPECT_EQ(call("emit_to", {{"event", "e"}}).error_message(),
            "invalid args `target`: expected a window label or {kind, label}");
}

TEST_F(EventPluginTest, UnlistenAndANewPageDropListeners) {
  const auto first = listen({{"event", "e"}, {"handler", 1}});
  const auto second = listen({{"event", "e"}, {"handler", 2}});
  EXPECT_NE(first, second);
  // The event name must match too: another event's unlisten leaves this one alone.
  ASSERT_TRUE(call("unlisten", {{"event", "f"}, {"eventId", first}}).is_ok());
  // Here both the name and the id match, so the second listener goes and callback 1 is left alone
  // to answer.
  ASSERT_TRUE(call("unlisten", {{"event", "e"}, {"eventId", second}}).is_ok());
  ASSERT_TRUE(call("emit", {{"event", "e"}}).is_ok());
  EXPECT_EQ(delivered(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, first}}));

  // After a reload the page's callback ids mean other functions: nothing old may be called.
  host_.page_loaded("main");
  ASSERT_TRUE(call("emit", {{"event", "e"}}).is_ok());
  // The emit still succeeds with nobody listening.
  EXPECT_TRUE(services_.callbacks.empty());
}

TEST_F(EventPluginTest, RefusesBadNamesAndIds) {
  // The callback id is required and cannot be negative. An empty name is refused like one with a
  // space, and a missing name has an error of its own.
  const std::pair<json, const char*> cases[] = {
      {{{"event", "has space"}, {"handler", 1}},
       "invalid event name has space: use letters, digits and the characters -, /, : and _ only"},
      {{{"event", ""}, {"handler", 1}},
       "invalid event name : use letters, digits and the characters -, /, : and _ only"},
      {{{"event", "ok"}}, "invalid args `handler`: expected a callback or event id"},
      {{{"event", "ok"}, {"handler", -4}}, "invalid args `handler`: expected a callback or event id"},
      {{{"handler", 1}}, "invalid args `event`: expected text"},
  };
  for (const auto& [args, error] : cases)
    EXPECT_EQ(call("listen", args).error_message(), error) << args.dump();
  // One name with the four permitted signs, letters and a digit together.
  EXPECT_TRUE(is_valid_event_name("qm:focus-complete/2_x"));
}

}  // namespace
}  // namespace qm
