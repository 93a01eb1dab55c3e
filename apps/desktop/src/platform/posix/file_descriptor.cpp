/*
 * Words system call failures from errno and writes whole buffers to a descriptor.
 */
#include "platform/posix/file_descriptor.h"

#include <cstring>

namespace qm {

std::string errno_message(const std::string& what, const std::string& shown) {
  std::string text = "failed to " + what;
  if (!shown.empty()) text += " " + shown;
  return text + ": " + std::strerror(errno);
}

Result<void> write_all(int fd, std::span<const std::uint8_t> bytes, const std::string& shown) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // If 4 of 10 bytes are taken, the next call starts at offset 4 with 6 left.
    const ssize_t n =
        retry_interrupted([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return fail(errno_message("write", shown));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace qm
