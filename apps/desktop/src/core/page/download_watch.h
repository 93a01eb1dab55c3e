// How a download that the page started ended, told to the page that waits for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/command/result.h"

namespace qm {

/// Pairs the page's waits for a download (by the address it downloads) with the web view's report
/// of how that download ended, in whichever order the two arrive.
class DownloadWatch {
 public:
  /// Answer of a wait: the saved file's path on success, the failure's text otherwise.
  using Done = std::function<void(CommandResult)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// Outcomes kept for waits that arrive after their download ended, and waits kept at once.
  static constexpr std::size_t kKeptOutcomes = 16;
  static constexpr std::size_t kMaxWaits = 16;
  /// A wait older than the page's own time-out has been given up by the page: it is answered and
  /// dropped.
  static constexpr std::chrono::seconds kWaitLifetime{60};

  explicit DownloadWatch(Clock clock = std::chrono::steady_clock::now) : clock_(std::move(clock)) {}

  /// The watch that the web view's downloads report to.
  static DownloadWatch& shared();

  /// Calls `done` once the download of `uri` has ended; at once when it ended already. Every wait
  /// on one address gets the same answer.
  void wait(std::string uri, Done done);
  /// Reports how the download of `uri` ended: saved at `path`, or failed with `error`.
  void saved(std::string_view uri, std::string path);
  void failed(std::string_view uri, std::string error);

 private:
  struct Waiting {
    std::string uri;
    Done done;
    std::chrono::steady_clock::time_point since;
  };
  void settle(std::string_view uri, CommandResult outcome);
  /// Takes out the waits that expired, and the oldest ones beyond `keep`, for answering outside the lock.
  std::vector<Waiting> take_stale(std::size_t keep);

  Clock clock_;
  std::mutex mutex_;
  std::vector<Waiting> waiting_;
  std::deque<std::pair<std::string, CommandResult>> ended_;
};

}  // namespace qm
