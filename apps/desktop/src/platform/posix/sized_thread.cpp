/*
 * Runs a function on a new pthread and joins it. The job and the body it points to stay in the
 * caller's hands, which works because the join comes before the return.
 */
#include "platform/posix/sized_thread.h"

#include <pthread.h>

#include <cstring>

namespace qm {
namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* body;
};

void* run_job(void* arg) {
  const auto* job = static_cast<const ThreadJob*>(arg);
  pthread_setname_np(pthread_self(), job->name);
  (*job->body)();
  return nullptr;
}

}  // namespace

Result<void> run_on_sized_thread(const char* name, std::size_t stack_bytes,
                                 const std::function<void()>& body) {
  ThreadJob job{name, &body};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A refused size, such as one below PTHREAD_STACK_MIN, skips the creation and becomes the
  // reported failure.
  int error = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attr, run_job, &job);
  pthread_attr_destroy(&attr);
  if (error != 0) return fail(std::strerror(error));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace qm
