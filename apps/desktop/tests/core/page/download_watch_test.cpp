// The page's wait for a download and the web view's report of its end, in either order.
#include "core/page/download_watch.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "core/bridge/dispatcher.h"

namespace qm {
namespace {

/// The answer a wait got so far, if any.
struct Answer {
  std::optional<CommandResult> result;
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

TEST(DownloadWatch, KeepsEachOutcomeForOneWaitOfItsOwnAddress) {
  DownloadWatch watch;
  Answer other, first, again;
  watch.wait("blob:quillmoor://app/other", other.sink());
  watch.saved("blob:quillmoor://app/1", "/d/b.json");
  EXPECT_FALSE(other.result);
  watch.wait("blob:quillmoor://app/1", first.sink());
  watch.wait("blob:quillmoor://app/1", again.sink());
  EXPECT_TRUE(first.result);
  EXPECT_FALSE(again.result);  // the outcome was used up
}

TEST(DownloadWatch, ForgetsTheOldestUnclaimedOutcomeBeyondItsLimit) {
  DownloadWatch watch;
  for (std::size_t i = 0; i <= DownloadWatch::kKeptOutcomes; ++i) {
    watch.saved("blob:" + std::to_string(i), "/d/" + std::to_string(i));
  }
  Answer oldest, newest;
  watch.wait("blob:0", oldest.sink());
  watch.wait("blob:" + std::to_string(DownloadWatch::kKeptOutcomes), newest.sink());
  EXPECT_FALSE(oldest.result);
  ASSERT_TRUE(newest.result);
  EXPECT_EQ(newest.result->value(), "/d/" + std::to_string(DownloadWatch::kKeptOutcomes));
}

TEST(DownloadWatch, TheHostCommandWaitsOnTheWatchAndRefusesAWaitWithoutAnAddress) {
  WorkerPool pool(1);
  DownloadWatch watch;
  const Dispatcher d(HostInfo{"app.quillmoor.desktop", "1.1.0"}, pool, watch);
  for (const nlohmann::json& args :
       {nlohmann::json(nullptr), nlohmann::json{{"url", ""}}, nlohmann::json{{"url", 7}}}) {
    Answer refused;
    ASSERT_TRUE(d.dispatch("watch_download", args, refused.sink()));
    ASSERT_TRUE(refused.result) << args;
    EXPECT_EQ(refused.result->error_message(), "invalid args `url`: expected the download's address");
  }
  Answer answer;
  ASSERT_TRUE(d.dispatch("watch_download", {{"url", "blob:x"}}, answer.sink()));
  EXPECT_FALSE(answer.result);
  watch.saved("blob:x", "/d/x.json");
  ASSERT_TRUE(answer.result);
  EXPECT_EQ(answer.result->value(), "/d/x.json");
}

}  // namespace
}  // namespace qm
