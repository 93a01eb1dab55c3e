/*
 * Prepares the folders the web view starts with and falls back step by step when one cannot be
 * used. prepare_start_folders first looks at the configuration folder, then lets move_web_profile
 * settle the data folder, and last tries the caches in three places: the user's cache folder, a
 * private temporary folder, a folder inside the profile. make_usable_folder does the checking and
 * making throughout. Only a data folder, or the last cache choice, that cannot be had ends in
 * failure; other troubles are reported and leave fields of StartFolders empty.
 */
#include "platform/posix/start_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/posix/profile_move.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

std::string reason(int error) { return std::strerror(error); }

// A private folder of our own under the system's temporary folder.
Result<std::string> temporary_folder(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the pattern is a
  // writable string and afterwards holds the real name.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return fail(pattern + ": " + reason(errno));
  return pattern;
}

}  // namespace

Result<void> make_usable_folder(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return fail(folder.string() + " is not a folder");
    // Making an entry in a folder takes search permission as well as write permission, so both are
    // asked for.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return fail("cannot write into " + folder.string() + ": " + reason(errno));
    return {};
  }
  // Missing, or something on the way is no folder: the parents say which.
  if (errno != ENOENT && errno != ENOTDIR) return fail(folder.string() + ": " + reason(errno));
  const fs::path parent = folder.parent_path();
  // An empty parent (a bare relative name) or a parent equal to the folder (the root) ends the
  // recursion. With only /a present, /a/b/c first makes /a/b, then itself.
  if (!parent.empty() && parent != folder) {
    if (auto made = make_usable_folder(parent); !made.is_ok()) return made;
  }
  // EEXIST is accepted because another process may make the folder between the stat above and this
  // call.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(folder.string() + " cannot be made: " + reason(errno));
  return {};
}

Result<StartFolders> prepare_start_folders(const fs::path& former_data, const fs::path& data,
                                           const fs::path& cache, const fs::path& config_home) {
  StartFolders folders;
  struct stat config {};
  // A missing configuration folder is left alone; only something else standing in its place needs
  // the detour. If the temporary folder fails too, the field stays empty and the start goes on.
  if (::stat(config_home.c_str(), &config) == 0 && !S_ISDIR(config.st_mode)) {
    std::cerr << "quillmoor: " << config_home.string()
              << " is not a folder; settings of the web view go to a temporary folder\n";
    if (auto temporary = temporary_folder("quillmoor-config"); temporary.is_ok())
      folders.temporary_config_home = temporary.value();
  }
  // Nothing to move (the usual case) costs a few stats; only a folder that is there is moved.
  const ProfileMove profile = move_web_profile(former_data, data);
  folders.notice = profile.notice;
  folders.data = profile.folder;
  // The folder that move_web_profile reports is checked, not `data` itself, so this must come
  // after the move.
  if (auto made = make_usable_folder(folders.data); !made.is_ok())
    return fail("the notes cannot be kept in " + folders.data + ": " + made.error_message());

  const auto cache_made = make_usable_folder(cache);
  if (cache_made.is_ok()) {
    folders.cache = cache.string();
    const fs::path mirror = cache / "folder-picks";
    // A refused mirror costs only the folder picks; the cache itself stays in use.
    if (auto mirror_made = make_usable_folder(mirror); mirror_made.is_ok()) {
      folders.pick_mirror = mirror.string();
    } else {
      folders.picks_refused = "Folders cannot be imported: " + mirror_made.error_message() + ".";
    }
    return folders;
  }
  const std::string& why = cache_made.error_message();
  std::cerr << "quillmoor: the cache folder cannot be used (" << why
            << "); caches go to a temporary folder\n";
  folders.picks_refused =
      "Folders cannot be imported: the cache folder, where their copies go, cannot be used (" + why + ").";
  auto temporary = temporary_folder("quillmoor-cache");
  if (temporary.is_ok()) {
    // The last name of the cache path is kept, so /home/u/.cache/app becomes <temporary>/app and
    // the temporary folder takes the place of .cache.
    const fs::path inside = fs::path(temporary.value()) / cache.filename();
    if (make_usable_folder(inside).is_ok()) {
      folders.temporary_cache_home = temporary.value();
      folders.cache = inside.string();
      return folders;
    }
  }
  // No temporary folder either: the caches go beside the profile, which was made above.
  const fs::path beside = fs::path(folders.data) / "cache";
  // Here temporary_cache_home stays empty and picks_refused stays set, since the mirror is not
  // tried again.
  if (auto made = make_usable_folder(beside); !made.is_ok())
    return fail("the web view has no folder for its caches: " + made.error_message());
  folders.cache = beside.string();
  return folders;
}

}  // namespace qm
