// The page's wait for a download and the web view's report of its end, in either order.
#include "core/page/download_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "core/bridge/dispatcher.h"

namespace qm {
namespace {

/// The answer a wait got so far, if any.
struct Answer {
  std::optional<CommandResult> result;
  // The callback keeps a pointer to this Answer, so the Answer must stay at its address until the
  // watch has called back or is done with.
  DownloadWatch::Done sink() {
    return [this](CommandResult r) { result = std::move(r); };
  }
};

TEST(DownloadWatch, AnswersAWaitWhicheverArrivesFirst) {
  enum class Order { WaitFirst, EndFirst };
  struct Case {
    Order order;
    bool saved;
  };
  // All four pairings of order and outcome run on a new watch, so no outcome kept from one case
  // can answer the next.
  for (const Case c : {Case{Order::WaitFirst, true}, Case{Order::EndFirst, true},
                       Case{Order::WaitFirst, false}, Case{Order::EndFirst, false}}) {
    DownloadWatch watch;
    Answer answer;
    const auto end = [&] {
      if (c.saved) {
        watch.saved("blob:quillmoor://app/1", "/home/ann/Downloads/b.json");
      } else {
        watch.failed("blob:quillmoor://app/1", "No space left on device");
      }
    };
    if (c.order == Order::WaitFirst) {
      watch.wait("blob:quillmoor://app/1", answer.sink());
      // With nothing reported yet the wait must stay open; an early answer here would hide whether
      // the later report delivered anything.
      EXPECT_FALSE(answer.result);
      end();
    } else {
      end();
      watch.wait("blob:quillmoor://app/1", answer.sink());
    }
    ASSERT_TRUE(answer.result);
    EXPECT_EQ(answer.result->is_ok(), c.saved);
    if (c.saved) {
      EXPECT_EQ(answer.result->value(), "/home/ann/Downloads/b.json");
    } else {
      EXPECT_EQ(answer.result->error_message(), "No space left on device");
    }
  }
}

TEST(DownloadWatch, EveryWaitOnOneAddressGetsTheSameAnswerAndOtherAddressesNone) {
  DownloadWatch watch;
  // Two waits come before the report and one after it. The last shows that answering the earlier
  // waits does not use the outcome up.
  Answer other, before, first, again;
  watch.wait("blob:quillmoor://app/other", other.sink());
  watch.wait("blob:quillmoor://app/1", before.sink());
  watch.wait("blob:quillmoor://app/1", first.sink());
  watch.saved("blob:quillmoor://app/1", "/d/b.json");
  watch.wait("blob:quillmoor://app/1", again.sink());
  EXPECT_FALSE(other.result);
  for (const Answer* a : {&before, &first, &again}) {
    ASSERT_TRUE(a->result);
    EXPECT_EQ(a->result->value(), "/d/b.json");
  }
}

TEST(DownloadWatch, WaitsAreBoundedInNumberAndExpireWithThePagesTimeOut) {
  // The watch reads this variable through its clock callback, so the test moves time by adding to
  // it and never sleeps.
  auto now = std::chrono::steady_clock::time_point{};
  DownloadWatch watch([&] { return now; });
  // Built at full size and not grown afterwards: the sinks point into the elements, and a
  // reallocation would leave them dangling.
  std::vector<Answer> answers(DownloadWatch::kMaxWaits + 1);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    watch.wait("blob:" + std::to_string(i), answers[i].sink());
    // The waits start one second apart, wait i at second i, and the clock stands at second 17
    // after the loop.
    now += std::chrono::seconds(1);
  }
  // The seventeenth wait pushed out the oldest, which is answered rather than left hanging.
  ASSERT_TRUE(answers[0].result);
  EXPECT_EQ(answers[0].result->error_message(), "Too many downloads are waited for at once.");
  for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_FALSE(answers[i].result) << i;

  // Past the page's time-out the waits that never saw a download are answered and dropped; the
  // newest, a second short of it, stays.
  now += DownloadWatch::kWaitLifetime - std::chrono::seconds(2);
  Answer fresh;
  // Nothing else calls the watch after the clock has moved, so this wait is what makes it drop the
  // expired ones. The clock is now at the lifetime plus 15 seconds: wait 15 is exactly one
  // lifetime old and expires, wait 16 is a second younger and stays.
  watch.wait("blob:fresh", fresh.sink());
  for (std::size_t i = 1; i < answers.size(); ++i) {
    const bool expired = i + 1 < answers.size();
    ASSERT_EQ(answers[i].result.has_value(), expired) << i;
    if (expired) EXPECT_EQ(answers[i].result->error_message(), "The download was not reported in time.") << i;
  }
  // The wait that triggered the clearing must itself survive it and still take its outcome.
  watch.saved("blob:fresh", "/d/fresh.json");
  ASSERT_TRUE(fresh.result);
  EXPECT_EQ(fresh.result->value(), "/d/fresh.json");
}

TEST(DownloadWatch, ForgetsTheOldestUnclaimedOutcomeBeyondItsLimit) {
  DownloadWatch watch;
  // The loop includes its upper bound, so it reports one outcome more than the watch keeps, and
  // the last one pushes out number 0.
  for (std::size_t i = 0; i <= DownloadWatch::kKeptOutcomes; ++i) {
    watch.saved("blob:" + std::to_string(i), "/d/" + std::to_string(i));
  }
  Answer oldest, newest;
  watch.wait("blob:0", oldest.sink());
  watch.wait("blob:" + std::to_string(DownloadWatch::kKeptOutcomes), newest.sink());
  // A forgotten outcome looks like one that was never reported: the wait stays open instead of
  // failing.
  EXPECT_FALSE(oldest.result);
  ASSERT_TRUE(newest.result);
  EXPECT_EQ(newest.result->value(), "/d/" + std::to_string(DownloadWatch::kKeptOutcomes));
}

TEST(DownloadWatch, TheHostCommandWaitsOnTheWatchAndRefusesAWaitWithoutAnAddress) {
  WorkerPool pool(1);
  DownloadWatch watch;
  const Dispatcher d(HostInfo{"app.quillmoor.desktop", "1.1.0"}, pool, watch);
  // Three ways to lack an address: no arguments at all, an empty text, and a number in place of a
  // text.
  for (const nlohmann::json& args :
       {nlohmann::json(nullptr), nlohmann::json{{"url", ""}}, nlohmann::json{{"url", 7}}}) {
    Answer refused;
    // dispatch returns true even for bad arguments, because the command is known; the refusal
    // travels through the sink. It is there as soon as dispatch returns, so the test need not wait
    // for the worker pool.
    ASSERT_TRUE(d.dispatch("watch_download", args, refused.sink()));
    ASSERT_TRUE(refused.result) << args;
    EXPECT_EQ(refused.result->error_message(), "invalid args `url`: expected the download's address");
  }
  Answer answer;
  ASSERT_TRUE(d.dispatch("watch_download", {{"url", "blob:x"}}, answer.sink()));
  EXPECT_FALSE(answer.result);
  // The report goes straight to the watch, not through the dispatcher: the command's answer can
  // only come if both share this one object.
  watch.saved("blob:x", "/d/x.json");
  ASSERT_TRUE(answer.result);
  EXPECT_EQ(answer.result->value(), "/d/x.json");
}

}  // namespace
}  // namespace qm
