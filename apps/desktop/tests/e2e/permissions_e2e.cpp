// The permission table in the real window: what the page of our own origin may call, and that a
// page of another origin gets nothing at all.
#include <gtest/gtest.h>

#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

using nlohmann::json;

/// Calls each command from the page and answers {name: {value} or {error}}.
json invoke_all(const Host& host, const json& calls) {
  return host.eval("const calls = " + calls.dump() + R"(;
    const out = {};
    for (const [name, args] of calls) {
      out[name] = await window.__QUILLMOOR__.invoke(name, args).then((value) => ({ value }), (error) => ({ error }));
    }
    return out;)");
}

TEST(Permissions, OwnPageGetsExactlyWhatTheTableGrants) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  GtkWindow* window = host.main().window();
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));

  const auto answers = invoke_all(host, json::array({
                                            json::array({"plugin:dialog|confirm", {{"message", "Sure?"}}}),
                                            json::array({"plugin:window|set_title", {{"value", "hijacked"}}}),
                                            json::array({"plugin:window|close", json::object()}),
                                            json::array({"plugin:window|inner_size", json::object()}),
                                            json::array({"plugin:window|title", json::object()}),
                                            json::array({"plugin:window|is_visible", json::object()}),
                                            json::array({"plugin:app|version", json::object()}),
                                        }));
  for (const char* refused : {"plugin:dialog|confirm", "plugin:window|set_title", "plugin:window|close"}) {
    EXPECT_EQ(answers[refused], json({{"error", std::string("Command ") + refused + " not allowed by ACL"}}))
        << answers.dump();
  }
  EXPECT_EQ(answers["plugin:window|inner_size"]["value"],
            json({{"width", width * scale}, {"height", height * scale}}))
      << answers.dump();
  EXPECT_EQ(answers["plugin:window|title"]["value"], "quillmoor");
  EXPECT_EQ(answers["plugin:window|is_visible"]["value"], true);
  EXPECT_EQ(answers["plugin:app|version"]["value"], QM_APP_VERSION);
  // The refused setter changed nothing, and the refused confirm showed no box.
  EXPECT_STREQ(gtk_window_get_title(window), "quillmoor");
  EXPECT_TRUE(host.platform().has_open_windows());
  EXPECT_EQ(message_box_text(), "");

  // `ask` is granted: its box is shown and the answer comes back.
  host.eval(
      "window.__asked = window.__QUILLMOOR__.invoke('plugin:dialog|ask', { message: 'Empty the trash?' }); "
      "return null;");
  ASSERT_TRUE(host.pump_until([] { return message_box_text() == "Empty the trash?"; }));
  ASSERT_TRUE(answer_message_box(GTK_RESPONSE_YES));
  EXPECT_EQ(host.eval("return await window.__asked;"), true);
}

TEST(Permissions, PageOfAnotherOriginIsRefusedEverything) {
  Host& host = shared_host();
  WebKitWebView* view = host.main().view();
  // The navigation policy and the check of each committed page keep other origins out; suppose a
  // fault let one in anyway.
  const guint policy_signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  const guint load_signal = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  for (const guint signal : {policy_signal, load_signal}) {
    g_signal_handlers_block_matched(view,
                                    static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                    signal, 0, nullptr, nullptr, &host.main());
  }
  webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>", "https://example.com/");
  const bool loaded = host.pump_until([&] {
    return !webkit_web_view_is_loading(view) &&
           std::string(webkit_web_view_get_uri(view)) == "https://example.com/";
  });
  for (const guint signal : {policy_signal, load_signal}) {
    g_signal_handlers_unblock_matched(view,
                                      static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                      signal, 0, nullptr, nullptr, &host.main());
  }
  ASSERT_TRUE(loaded) << webkit_web_view_get_uri(view);

  // The host's scripts are not injected into a foreign page ...
  EXPECT_EQ(host.eval("return typeof window.__QUILLMOOR__;"), "undefined");
  // ... and even the message handler itself, reached from the bridge's own world, refuses every command.
  const json names = {"get_data_dir",     "check_for_updates",   "plugin:dialog|ask",
                      "plugin:fs|exists", "plugin:window|title", "plugin:app|version"};
  const auto answers = host.eval_in_world("const names = " + names.dump() + R"(;
    const out = {};
    for (const name of names) {
      const text = await window.webkit.messageHandlers.quillmoor.postMessage(
          JSON.stringify({ cmd: name, args: { message: 'hi', path: '/tmp' } }));
      out[name] = JSON.parse(text);
    }
    return out;)",
                                          gtk::kBridgeWorld);
  for (const auto& name : names) {
    const std::string n = name.get<std::string>();
    EXPECT_EQ(answers[n], json({{"ok", false}, {"error", "Command " + n + " not allowed by ACL"}}))
        << answers.dump();
  }
  EXPECT_EQ(message_box_text(), "");
  ASSERT_TRUE(host.load("quillmoor://app/"));
}

}  // namespace
}  // namespace qm::e2e
