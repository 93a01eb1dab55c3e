// Events in the real page: a listener registered through the bridge is called back by the host.
#include <gtest/gtest.h>

#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

// Follows one listener through its life: the page registers a callback, listens, emits events
// through the bridge and records what comes back, then stops listening and emits again. Each eval
// is a script of its own, so the record and the event id are kept on window between them.
TEST(Events, EmittedEventsReachThePagesListenersUntilUnlistened) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const auto listened = host.eval(R"(
    const q = window.__QUILLMOOR__;
    window.__heard = [];
    const handler = q.registerCallback((message) => window.__heard.push(message));
    window.__eventId = await q.invoke('plugin:event|listen', { event: 'qm:e2e', target: { kind: 'Any' }, handler });
    await q.invoke('plugin:event|emit', { event: 'qm:e2e', payload: { n: 1 } });
    await q.invoke('plugin:event|emit', { event: 'qm:other', payload: { n: 2 } });
    return window.__eventId;)");
  ASSERT_TRUE(listened.is_number()) << listened.dump();
  // The callback may run after emit has resolved, so the test pumps until the message is there.
  ASSERT_TRUE(host.pump_until([&] { return host.eval("return window.__heard.length;") == 1; }));
  EXPECT_EQ(host.eval("return window.__heard[0];"),
            nlohmann::json({{"event", "qm:e2e"}, {"id", listened}, {"payload", {{"n", 1}}}}));

  host.eval(R"(
    await window.__QUILLMOOR__.invoke('plugin:event|unlisten', { event: 'qm:e2e', eventId: window.__eventId });
    await window.__QUILLMOOR__.invoke('plugin:event|emit', { event: 'qm:e2e', payload: { n: 3 } });
    return null;)");
  // An event that must not arrive gives nothing to wait for, so the loop simply runs on. A count
  // still at 1 rules out both the event after unlisten and a late "qm:other".
  host.pump_for(300);
  EXPECT_EQ(host.eval("return window.__heard.length;"), 1);
}

}  // namespace
}  // namespace qm::e2e
