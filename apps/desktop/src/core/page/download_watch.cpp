/*
 * Pairs waits for a download with reports of how it ended, keyed by address, with one mutex over
 * both lists. A wait is answered from a remembered outcome if there is one and is queued
 * otherwise; a report takes out the queued waits on its address and is then remembered for later
 * ones. Callbacks are collected under the lock and called after it is released, so a callback may
 * use the watch again without a deadlock. No timer runs here: an expired wait is answered only
 * when a later wait is queued or a report comes in.
 */
#include "core/page/download_watch.h"

#include <algorithm>
#include <iterator>

namespace qm {
namespace {

constexpr const char* kExpired = "The download was not reported in time.";
constexpr const char* kCrowded = "Too many downloads are waited for at once.";

}  // namespace

DownloadWatch& DownloadWatch::shared() {
  static DownloadWatch watch;
  return watch;
}

// The caller must hold `mutex_` and must call each returned `done` after releasing it.
std::vector<DownloadWatch::Waiting> DownloadWatch::take_stale(std::size_t keep) {
  std::vector<Waiting> stale;
  const auto now = clock_();
  const auto expired = [&](const Waiting& w) { return now - w.since >= kWaitLifetime; };
  // The stable partition keeps arrival order, so the front of `waiting_` stays the oldest wait.
  const auto live_end =
      std::stable_partition(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return !expired(w); });
  std::move(live_end, waiting_.end(), std::back_inserter(stale));
  waiting_.erase(live_end, waiting_.end());
  // The oldest first: they are the ones the page has waited on longest.
  while (waiting_.size() > keep) {
    stale.push_back(std::move(waiting_.front()));
    waiting_.erase(waiting_.begin());
  }
  return stale;
}

void DownloadWatch::wait(std::string uri, Done done) {
  std::unique_lock lock(mutex_);
  const auto ended =
      std::find_if(ended_.begin(), ended_.end(), [&](const auto& e) { return e.first == uri; });
  if (ended != ended_.end()) {
    // Kept for the next wait on the address as well: each is answered alike.
    CommandResult outcome = ended->second;
    lock.unlock();
    done(std::move(outcome));
    return;
  }
  // One below the limit leaves room for the new wait: with 16 live waits queued, the oldest is
  // taken out and the new one makes 16 again.
  std::vector<Waiting> stale = take_stale(kMaxWaits - 1);
  waiting_.push_back({std::move(uri), std::move(done), clock_()});
  lock.unlock();
  for (auto& w : stale) w.done(fail(clock_() - w.since >= kWaitLifetime ? kExpired : kCrowded));
}

void DownloadWatch::saved(std::string_view uri, std::string path) {
  settle(uri, CommandResult::ok(std::move(path)));
}

void DownloadWatch::failed(std::string_view uri, std::string error) {
  settle(uri, CommandResult::error(std::move(error)));
}

void DownloadWatch::settle(std::string_view uri, CommandResult outcome) {
  std::unique_lock lock(mutex_);
  std::vector<Waiting> answered;
  const auto others_end =
      std::stable_partition(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.uri != uri; });
  std::move(others_end, waiting_.end(), std::back_inserter(answered));
  waiting_.erase(others_end, waiting_.end());
  std::vector<Waiting> stale = take_stale(kMaxWaits);
  // Kept for waits still on their way, a few at most; the newest outcome of an address wins.
  std::erase_if(ended_, [&](const auto& e) { return e.first == uri; });
  // The outcome is copied here, not moved, because the answers below still need it.
  ended_.emplace_back(std::string(uri), outcome);
  if (ended_.size() > kKeptOutcomes) ended_.pop_front();
  lock.unlock();
  for (auto& w : answered) w.done(outcome);
  for (auto& w : stale) w.done(fail(kExpired));
}

}  // namespace qm
