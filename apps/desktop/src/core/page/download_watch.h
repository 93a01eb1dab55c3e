// How a download that the page started ended, told to the page that waits for it.
#pragma once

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

/// Pairs the page's wait for a download (by the address it downloads) with the web view's report
/// of how that download ended, in whichever order the two arrive.
class DownloadWatch {
 public:
  /// Answer of a wait: the saved file's path on success, the failure's text otherwise.
  using Done = std::function<void(CommandResult)>;

  /// Outcomes kept for waits that arrive after their download ended.
  static constexpr std::size_t kKeptOutcomes = 16;

  /// The watch that the web view's downloads report to.
  static DownloadWatch& shared();

  /// Calls `done` once the download of `uri` has ended; at once when it ended already.
  void wait(std::string uri, Done done);
  /// Reports how the download of `uri` ended: saved at `path`, or failed with `error`.
  void saved(std::string_view uri, std::string path);
  void failed(std::string_view uri, std::string error);

 private:
  void settle(std::string_view uri, CommandResult outcome);

  std::mutex mutex_;
  std::vector<std::pair<std::string, Done>> waiting_;
  std::deque<std::pair<std::string, CommandResult>> ended_;
};

}  // namespace qm
