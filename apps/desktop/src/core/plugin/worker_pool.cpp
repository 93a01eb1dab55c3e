/*
 * Runs queued tasks on a fixed set of threads that start with the first submit, so an unused pool
 * costs none. Submitting appends under the mutex and wakes one worker; a worker takes the oldest
 * task and runs it with the mutex released, so a task may itself submit.
 */
#include "core/plugin/worker_pool.h"

#include <algorithm>

namespace qm {

std::size_t WorkerPool::default_thread_count() {
  // An unknown core count is reported as 0 and becomes 2; 16 cores give 4.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

WorkerPool::WorkerPool(std::size_t threads) : thread_count_(std::max<std::size_t>(threads, 1)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (workers_.empty()) {
      for (std::size_t i = 0; i < thread_count_; ++i) workers_.emplace_back([this] { work(); });
    }
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: joining at exit would hold the process on a request still waiting on the network.
  static WorkerPool* const pool = new WorkerPool();  // NOLINT(cppcoreguidelines-owning-memory)
  return *pool;
}

WorkerPool& WorkerPool::network() {
  static WorkerPool* const pool = new WorkerPool();  // NOLINT(cppcoreguidelines-owning-memory)
  return *pool;
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Empty here means stopping, so a worker leaves only after the queue is drained.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace qm
