/*
 * Swaps a running AppImage for new bytes by writing a sibling file and renaming it over the
 * target, so the target path is untouched until the last step. The installer is chosen once from
 * the environment: either a closure over the AppImage path or one that refuses.
 */
#include "plugins/updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_descriptor.h"

namespace qm {

Result<void> replace_executable(const std::string& target, std::span<const std::uint8_t> bytes) {
  // Too short an input, an empty one included, is refused before the comparison reads four bytes.
  static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  if (bytes.size() < sizeof kElf || std::memcmp(bytes.data(), kElf, sizeof kElf) != 0) {
    return fail("the downloaded update is not an AppImage");
  }
  // The sibling shares the target's directory because rename cannot cross file systems.
  const std::string temp = target + ".update";
  const std::string beside = "next to " + target;
  UniqueFd fd(retry_interrupted(
      [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755); }));
  if (!fd.valid()) return fail(errno_message("write the update", beside));
  if (auto written = write_all(fd.get(), bytes, "the update " + beside); !written.is_ok()) {
    fd.reset();
    ::unlink(temp.c_str());
    return written;
  }
  // Flushed before the rename, so a crash leaves either the old or the whole new program.
  if (::fsync(fd.get()) != 0 || !fd.close()) {
    // The message is built before unlink, which may overwrite errno.
    const std::string error = errno_message("write the update", beside);
    ::unlink(temp.c_str());
    return fail(error);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string error = errno_message("replace", target);
    ::unlink(temp.c_str());
    return fail(error);
  }
  return {};
}

UpdateInstaller platform_update_installer(const EnvLookup& env) {
  const char* appimage = env("APPIMAGE");
  if (appimage == nullptr || appimage[0] != '/') {
    return [](std::span<const std::uint8_t>) -> Result<void> {
      return fail(
          "installing updates is not supported on this platform unless quillmoor runs as an AppImage; "
          "install the new version with the package manager it came from");
    };
  }
  // The path is copied, so the installer does not depend on the environment's storage.
  return [target = std::string(appimage)](std::span<const std::uint8_t> bytes) {
    return replace_executable(target, bytes);
  };
}

}  // namespace qm
