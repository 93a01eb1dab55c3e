#include "core/page/download_watch.h"

#include <algorithm>

namespace qm {

DownloadWatch& DownloadWatch::shared() {
  static DownloadWatch watch;
  return watch;
}

void DownloadWatch::wait(std::string uri, Done done) {
  std::unique_lock lock(mutex_);
  const auto ended =
      std::find_if(ended_.begin(), ended_.end(), [&](const auto& e) { return e.first == uri; });
  if (ended == ended_.end()) {
    waiting_.emplace_back(std::move(uri), std::move(done));
    return;
  }
  CommandResult outcome = std::move(ended->second);
  ended_.erase(ended);
  lock.unlock();
  done(std::move(outcome));
}

void DownloadWatch::saved(std::string_view uri, std::string path) {
  settle(uri, CommandResult::ok(std::move(path)));
}

void DownloadWatch::failed(std::string_view uri, std::string error) {
  settle(uri, CommandResult::error(std::move(error)));
}

void DownloadWatch::settle(std::string_view uri, CommandResult outcome) {
  std::unique_lock lock(mutex_);
  const auto waiter =
      std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.first == uri; });
  if (waiter == waiting_.end()) {
    // Nobody waits yet: keep the outcome for a wait that is still on its way, a few at most.
    ended_.emplace_back(std::string(uri), std::move(outcome));
    if (ended_.size() > kKeptOutcomes) ended_.pop_front();
    return;
  }
  Done done = std::move(waiter->second);
  waiting_.erase(waiter);
  lock.unlock();
  done(std::move(outcome));
}

}  // namespace qm
