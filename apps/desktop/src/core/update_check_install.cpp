/*
 * Installs an update by replacing the running AppImage's file, or refuses when there is none. The
 * choice is made once, when the installer is created from the environment. The new program is
 * written to a temporary file and takes the target's name only in the last step, so earlier
 * failures leave the old one in place.
 */
#include "core/update_check_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {

std::string replace_executable(const std::string& target, std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  // The size is tested first, so memcmp does not read past an input shorter than four bytes.
  if (bytes.size() < sizeof kElf || std::memcmp(bytes.data(), kElf, sizeof kElf) != 0) {
    return "the downloaded update is not an AppImage";
  }
  // Kept in the target's own directory, because rename is atomic only within one file system.
  const std::string temp = target + ".update";
  // Truncation discards what an interrupted attempt left behind. The mode gives a newly created
  // file its execute permission.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return "failed to write the update next to " + target + ": " + std::strerror(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may accept fewer bytes than offered, so the loop goes on from what was taken; an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string err = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return "failed to write the update next to " + target + ": " + err;
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so a crash leaves either the old or the whole new program.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return "failed to write the update next to " + target + ": " + std::strerror(errno);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string err = std::strerror(errno);
    ::unlink(temp.c_str());
    return "failed to replace " + target + ": " + err;
  }
  return {};
}

UpdateInstaller platform_update_installer(const EnvLookup& env) {
  const char* appimage = env("APPIMAGE");
  // An unset, empty or relative path selects the installer that refuses and changes nothing.
  if (appimage == nullptr || appimage[0] != '/') {
    return [](std::span<const std::uint8_t>) {
      return std::string(
          "installing updates is not supported on this platform unless quillmoor runs as an AppImage; "
          "install the new version with the package manager it came from");
    };
  }
  return [target = std::string(appimage)](std::span<const std::uint8_t> bytes) {
    return replace_executable(target, bytes);
  };
}

}  // namespace qm
