// The bridge in the real page, and the plug-ins that reach the system: links, dialogs, downloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "e2e/shared_host.h"

namespace qm::e2e {
namespace {

// Drives the real page with scripts and checks both what they return and what happens outside the
// page. eval hands a script's result back as JSON, while links, message boxes and saved files are
// observed from the test. Those effects need the main loop to turn, so the tests pump it until the
// effect shows, or for a fixed time when none should. Each test loads the page first, which clears
// the elements and globals an earlier one left behind.
TEST(Bridge, AnswersHostCommandsAndRejectsUnknownOnes) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // settle turns both outcomes of a promise into a plain object; without it the first rejected
  // call would end the script and the other results would be lost.
  const auto result = host.eval(R"(
    const q = window.__QUILLMOOR__;
    const settle = (p) => p.then((value) => ({ value }), (error) => ({ error }));
    return {
      version: await settle(q.invoke('check_for_updates')),
      unknown: await settle(q.invoke('no_such_command', {})),
      wrongCase: await settle(q.invoke('Get_Data_Dir')),
      confirm: await settle(q.invoke('plugin:dialog|confirm', { message: 'x' })),
      handlerHidden: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoor),
      frozen: Object.isFrozen(q),
    };)");
  EXPECT_EQ(result["version"]["value"], "Current version: " QM_APP_VERSION) << result.dump();
  EXPECT_EQ(result["unknown"]["error"], "Command no_such_command not found");
  // Command names are matched by case: get_data_dir exists, as the next test shows, yet this
  // spelling is unknown.
  EXPECT_EQ(result["wrongCase"]["error"], "Command Get_Data_Dir not found");
  EXPECT_TRUE(result["confirm"].contains("error")) << result.dump();
  EXPECT_EQ(result["handlerHidden"], "undefined");
  EXPECT_EQ(result["frozen"], true);
}

// A request of 50 MB is read away from the main loop: the window answers other calls meanwhile. How
// long the loop went without turning is reported, not judged (it follows the machine's load).
TEST(Bridge, A50MegabyteRequestIsAnsweredWhileTheWindowGoesOnAnswering) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // Made after the page has loaded, so the gaps of loading do not count.
  LoopGapMeter gaps;
  // Small calls start every 10 ms while the big one, 52,428,800 characters of text, is under way.
  // bigDone is set as soon as the big answer arrives, so answeredBefore leaves out the calls
  // answered later.
  const auto result = host.eval(R"(
    const q = window.__QUILLMOOR__;
    const big = 'x'.repeat(50 * 1024 * 1024);
    let answered = 0, answeredBefore = 0, bigDone = false;
    const others = setInterval(() => q.invoke('check_for_updates').then(() => {
      answered++;
      if (!bigDone) answeredBefore++;
    }), 10);
    const started = performance.now();
    const answer = await q.invoke('get_data_dir', { text: big });
    bigDone = true;
    const ms = performance.now() - started;
    clearInterval(others);
    return { answer, answeredBefore, ms };)");
  ASSERT_TRUE(result.contains("answer")) << result.dump();
  // The type is checked first because get on anything but a string would throw and hide the dump.
  EXPECT_TRUE(result["answer"].is_string() &&
              result["answer"].get<std::string>().ends_with("/" + host.manifest().identifier))
      << result.dump();
  // One is enough: how many calls fit in depends on the speed of the machine.
  EXPECT_GE(result["answeredBefore"].get<int>(), 1)
      << "no other call was answered while the request was read";
  std::cout << "50 MB request answered after " << result["ms"].get<double>() << " ms; "
            << result["answeredBefore"] << " other calls answered meanwhile; the main loop's longest gap "
            << gaps.longest_ms() << " ms" << std::endl;
  ::testing::Test::RecordProperty("longest_loop_gap_ms", std::to_string(gaps.longest_ms()));
}

TEST(Bridge, FramesGetNoBridge) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // onload is set before the frame is attached, so the event cannot be missed, and the script
  // waits for it because the window holds only an empty document until then. The frame has the
  // page's own origin, so the script may look inside; being of the same origin must still not give
  // it a bridge.
  const auto result = host.eval(R"(
    const frame = document.createElement('iframe');
    frame.src = '/manifest.json';
    await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
    const w = frame.contentWindow;
    return { ownBridge: Object.prototype.hasOwnProperty.call(w, '__QUILLMOOR__'),
             handler: typeof (w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.quillmoor) };)");
  EXPECT_EQ(result["ownBridge"], false) << result.dump();
  EXPECT_EQ(result["handler"], "undefined") << result.dump();
}

TEST(Links, NewWindowLinksAndWindowOpenGoToTheSystemHandler) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // The clicks land on a span inside the link, as they do on real pages, so the link has to be
  // found from the element that was hit. Two targets are wanted, mail and web; the file and ftp
  // addresses must be dropped, and the link without a target must not be handed to the system.
  host.eval(R"(
    const add = (href, target) => {
      const a = document.createElement('a');
      a.href = href;
      if (target) a.target = target;
      const inner = document.createElement('span');
      inner.textContent = href;
      a.appendChild(inner);
      document.body.appendChild(a);
      return inner;
    };
    add('https://example.com/from-link', '_blank').click();
    add('file:///etc/hosts', '_blank').click();
    add('https://example.com/same-window').click();
    window.open('mailto:someone@example.com');
    window.open('ftp://example.com/ignored');
    return null;)");
  ASSERT_TRUE(host.pump_until([] {
    const std::string log = opened_addresses();
    return log.find("https://example.com/from-link\n") != std::string::npos &&
           log.find("mailto:someone@example.com\n") != std::string::npos;
  })) << opened_addresses();
  // A refused address leaves no sign to wait for. Pumping on gives a wrong one time to reach the
  // log before it is read again.
  host.pump_for(500);
  const std::string log = opened_addresses();
  EXPECT_EQ(log.find("file:"), std::string::npos) << log;
  EXPECT_EQ(log.find("ftp:"), std::string::npos) << log;
  EXPECT_EQ(log.find("same-window"), std::string::npos) << log;
  // The link without a target must not have taken the page away from the application either.
  EXPECT_EQ(host.eval("return location.href;"), "quillmoor://app/");
}

TEST(Dialogs, AlertReturnsAtOnceAndAskResolvesTheAnswer) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // The script comes back while the box is still open, so alert does not hold up the page as it
  // would in a browser.
  EXPECT_EQ(host.eval("alert('Saved your note'); return 'returned';"), "returned");
  ASSERT_TRUE(host.pump_until([] { return message_box_text() == "Saved your note"; }));
  // Answered before the questions below, so that no earlier box is still open when they look for
  // theirs.
  ASSERT_TRUE(answer_message_box(GTK_RESPONSE_OK));

  for (const auto& [response, expected] :
       {std::pair{GTK_RESPONSE_NO, false}, std::pair{GTK_RESPONSE_YES, true}}) {
    // The promise is kept on window and not awaited here: this script has to return first, or the
    // test could never get to answering the box it waits for.
    host.eval(
        "window.__asked = window.__QUILLMOOR__.invoke('plugin:dialog|ask', { message: 'Delete it?' }); "
        "return null;");
    ASSERT_TRUE(host.pump_until([] { return message_box_text() == "Delete it?"; }));
    ASSERT_TRUE(answer_message_box(response));
    // A second script picks the promise up and waits for it: No gives false, Yes gives true.
    EXPECT_EQ(host.eval("return await window.__asked;"), expected);
  }
}

TEST(Downloads, SavedInDownloadsWithoutOverwriting) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  const std::filesystem::path downloads = current_home().downloads;
  // The second download starts only once the first file exists, so it must meet a taken name and
  // move on to "backup (1).json".
  for (const char* body : {"first", "second"}) {
    host.eval(std::string(R"(
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([')") +
              body + R"('], { type: 'application/json' }));
      a.download = 'backup.json';
      document.body.appendChild(a);
      a.click();
      return null;)");
    ASSERT_TRUE(host.pump_until([&] {
      return std::filesystem::exists(downloads /
                                     (std::string(body) == "first" ? "backup.json" : "backup (1).json"));
    }));
  }
  // A file can exist before its content is written, so the loop gets more time before the files
  // are read.
  host.pump_for(300);
  // A file that cannot be opened reads as an empty text, which then fails the comparison.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(downloads / "backup.json"), "first");
  EXPECT_EQ(read(downloads / "backup (1).json"), "second");
}

TEST(Permissions, NotificationsGrantedToOwnOrigin) {
  Host& host = shared_host();
  ASSERT_TRUE(host.load("quillmoor://app/"));
  // Nothing in this test answers a prompt, so the permission has to be granted by the host itself.
  EXPECT_EQ(host.eval("return await Notification.requestPermission();"), "granted");
}

}  // namespace
}  // namespace qm::e2e
