// The asynchronous worker pool: host and plug-in commands that must not block the main thread run here.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

/// A fixed pool of worker threads, started on the first task. Tasks still queued when
/// the pool is destroyed are run before the workers stop, so every request gets its answer.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads = default_thread_count());
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `task` on a worker; never runs it on the calling thread.
  void submit(std::function<void()> task);

  /// The process-wide pool used by the host's commands and the file commands.
  static WorkerPool& shared();

  /// The process-wide pool for network work (the updater), apart from `shared` so a slow or silent
  /// server can never hold up file and host commands.
  static WorkerPool& network();

  /// Enough workers for several slow network requests at once.
  static std::size_t default_thread_count();

 private:
  void work();

  std::size_t thread_count_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace qm
