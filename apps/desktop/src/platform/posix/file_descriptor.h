// File descriptors: an owner that closes, the one retry of calls a signal interrupted, whole writes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/command/result.h"

namespace qm {

/// Runs a system call again while it fails with EINTR (a signal arrived before it did anything).
/// `call` answers -1 and sets errno on failure, as the system calls do.
template <typename Call>
[[nodiscard]] auto retry_interrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

/// Owns one open file descriptor and closes it once. Close is not retried: on Linux the descriptor
/// is gone even when close reports EINTR.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  /// Closes now and reports whether the close worked (a late write error shows up here).
  [[nodiscard]] bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

/// Writes every byte, resuming after short and interrupted writes; fails with
/// "failed to write <shown>: <reason>".
[[nodiscard]] Result<void> write_all(int fd, std::span<const std::uint8_t> bytes, const std::string& shown);

/// "failed to <what> <shown>: <the reason errno names>".
[[nodiscard]] std::string errno_message(const std::string& what, const std::string& shown);

}  // namespace qm
