#include "platform/posix/folder_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/readable_name.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

// Room left in a folder's path for the name of a file in it.
constexpr std::size_t kNameRoom = 1 + 255;

std::string reason() { return std::error_code(errno, std::generic_category()).message(); }

bool hidden(std::string_view name) { return name.starts_with('.'); }

// 50000 → "50,000": the limit as the user reads it.
std::string grouped(std::uintmax_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string size_text(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
  constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;
  if (bytes >= kGiB && bytes % kGiB == 0) return grouped(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return grouped(bytes / kMiB) + " MiB";
  return grouped(bytes) + " bytes";
}

Failure too_many_files(const FolderCopyLimits& limits) {
  return fail("The folder holds more than " + grouped(limits.max_files) + " files; pick a smaller one.");
}

Failure too_many_bytes(const FolderCopyLimits& limits) {
  return fail("The folder holds more than " + size_text(limits.max_bytes) + " of files; pick a smaller one.");
}

Failure cannot_copy() { return fail("The folder could not be copied for the page: " + reason() + "."); }

// Opens the folder `name` inside `parent` without following a link, whatever is there now.
UniqueFd open_folder_in(int parent, const std::string& name) {
  return UniqueFd(retry_interrupted(
      [&] { return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
}

struct ListedFile {
  std::string name;   // on disk
  std::string shown;  // in the copy
};

struct ListedFolder {
  std::string name;
  std::string shown;
  std::vector<ListedFile> files;
  std::vector<ListedFolder> folders;

  [[nodiscard]] std::size_t file_count() const {
    std::size_t count = files.size();
    for (const auto& folder : folders) count += folder.file_count();
    return count;
  }
};

// The names in a folder, as read; fails when it cannot be read at all.
bool read_names(int folder, std::vector<std::string>& names) {
  const int listing = ::dup(folder);
  if (listing < 0) return false;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return false;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

class Copier {
 public:
  Copier(const FolderCopyLimits& limits, const FolderCopyWatch& watch, std::size_t target_length)
      : limits_(limits), watch_(watch), target_length_(target_length) {}

  FolderCopy result;

  // Lists `folder` (open as `fd`, shown as `shown_path`) and what lies below it, stopping as soon
  // as a limit is passed.
  Result<void> list(int fd, ListedFolder& folder, const std::string& shown_path, std::size_t depth) {
    if (watch_.listed_folder) watch_.listed_folder();
    std::vector<std::string> names;
    if (!read_names(fd, names)) {
      // A subfolder that vanished or may not be read; what it held is not copied.
      if (depth == 0 && names.empty()) return fail("The folder could not be read: " + reason() + ".");
      ++result.skipped;
    }
    struct Found {
      std::string name;
      struct stat info;
    };
    std::vector<Found> found;
    std::set<std::string> taken;
    for (std::string& name : names) {
      if (hidden(name)) continue;
      Found entry{std::move(name), {}};
      if (::fstatat(fd, entry.name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) != 0) {
        ++result.skipped;  // vanished since it was listed
        continue;
      }
      if (is_utf8(entry.name)) taken.insert(entry.name);
      found.push_back(std::move(entry));
    }
    // Files first: a folder over the limits is refused before any subfolder is listed.
    std::vector<std::pair<const Found*, std::string>> subfolders;
    for (const Found& entry : found) {
      const mode_t mode = entry.info.st_mode;
      if (!S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode)) continue;  // a pipe would hang the copy
      const std::string shown = readable_name(entry.name, taken);
      const std::string path = shown_path + "/" + shown;
      if (S_ISLNK(mode)) {
        result.links.push_back(path);
        continue;
      }
      if (shown != entry.name) result.renamed.push_back({shown_path + "/" + shown_bytes(entry.name), path});
      if (S_ISDIR(mode)) {
        subfolders.emplace_back(&entry, shown);
        continue;
      }
      bytes_ += static_cast<std::uintmax_t>(entry.info.st_size);
      folder.files.push_back({entry.name, shown});
      if (++files_ > limits_.max_files) return too_many_files(limits_);
      if (bytes_ > limits_.max_bytes) return too_many_bytes(limits_);
    }
    for (const auto& [entry, shown] : subfolders) {
      const std::string path = shown_path + "/" + shown;
      if (depth + 1 > limits_.max_depth || target_length_ + path.size() + kNameRoom > limits_.max_path) {
        result.too_deep.push_back(path);
        continue;
      }
      const UniqueFd child = open_folder_in(fd, entry->name);
      if (!child.valid()) {
        ++result.skipped;  // gone, locked, or no longer a folder
        continue;
      }
      ListedFolder& listed = folder.folders.emplace_back(ListedFolder{entry->name, shown, {}, {}});
      if (auto below = list(child.get(), listed, path, depth + 1); !below.is_ok()) return below;
    }
    return {};
  }

  // Copies what was listed of `folder` from `from` into `to`, each level opened anew from the one
  // above: a folder swapped for a link since the listing is not entered.
  Result<void> copy(int from, int to, const ListedFolder& folder, const fs::path& relative) {
    for (const ListedFile& file : folder.files) {
      if (stopped()) return fail(kFolderCopyStopped);
      if (auto copied = copy_file(from, to, file); !copied.is_ok()) return copied;
    }
    for (const ListedFolder& sub : folder.folders) {
      if (stopped()) return fail(kFolderCopyStopped);
      const fs::path below = relative / sub.name;
      if (watch_.before_folder) watch_.before_folder(below);
      const UniqueFd source = open_folder_in(from, sub.name);
      if (!source.valid()) {
        result.skipped += sub.file_count();
        continue;
      }
      if (::mkdirat(to, sub.shown.c_str(), 0700) != 0) return cannot_copy();
      const UniqueFd target = open_folder_in(to, sub.shown);
      if (!target.valid()) return cannot_copy();
      if (auto copied = copy(source.get(), target.get(), sub, below); !copied.is_ok()) return copied;
    }
    return {};
  }

 private:
  [[nodiscard]] bool stopped() const { return watch_.stop != nullptr && watch_.stop->load(); }

  Result<void> copy_file(int from, int to, const ListedFile& file) {
    // Nothing but a regular file is read, even if something else was swapped in after the listing;
    // O_NONBLOCK keeps a pipe put there from holding the open.
    UniqueFd in(retry_interrupted(
        [&] { return ::openat(from, file.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    struct stat info {};
    if (!in.valid() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      ++result.skipped;  // vanished or unreadable since it was listed
      return {};
    }
    UniqueFd out(retry_interrupted(
        [&] { return ::openat(to, file.shown.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
    if (!out.valid()) return cannot_copy();
    std::array<std::uint8_t, 1 << 16> buffer{};
    for (;;) {
      const ssize_t got = retry_interrupted([&] { return ::read(in.get(), buffer.data(), buffer.size()); });
      if (got < 0) {
        ++result.skipped;
        out.reset();
        (void)::unlinkat(to, file.shown.c_str(), 0);
        return {};
      }
      if (got == 0) break;
      if (!write_all(out.get(), std::span(buffer.data(), static_cast<std::size_t>(got)), file.shown).is_ok())
        return cannot_copy();
      // A file that grew since the listing still counts against the limit.
      copied_bytes_ += static_cast<std::uintmax_t>(got);
      if (copied_bytes_ > limits_.max_bytes) return too_many_bytes(limits_);
    }
    if (!out.close()) return cannot_copy();
    ++result.copied;
    if (watch_.progress) watch_.progress(result.copied);
    return {};
  }

  const FolderCopyLimits& limits_;
  const FolderCopyWatch& watch_;
  std::size_t target_length_;
  std::size_t files_ = 0;
  std::uintmax_t bytes_ = 0;
  std::uintmax_t copied_bytes_ = 0;
};

}  // namespace

Result<fs::path> resolve_picked_folder(const fs::path& picked) {
  std::error_code error;
  // A link as the picked folder is what the user meant to pick; links inside it stay unfollowed.
  fs::path resolved = fs::canonical(picked, error);
  if (error) return fail("The folder could not be opened: " + error.message() + ".");
  if (!fs::is_directory(fs::status(resolved, error)) || error)
    return fail("The picked item is not a folder.");
  return resolved;
}

Result<FolderCopy> copy_folder(const fs::path& source, const fs::path& target, const FolderCopyLimits& limits,
                               const FolderCopyWatch& watch) {
  // Opened once: whatever happens to the path afterwards, the copy reads this folder.
  const UniqueFd root(
      retry_interrupted([&] { return ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!root.valid()) return fail("The folder could not be read: " + reason() + ".");
  Copier copier(limits, watch, target.parent_path().string().size());
  ListedFolder listed;
  const std::string shown = target.filename().string();
  if (auto done = copier.list(root.get(), listed, shown, 0); !done.is_ok()) return fail(done.error_message());

  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error || ::mkdir(target.c_str(), 0700) != 0)
    return fail("The folder could not be copied for the page: " + (error ? error.message() : reason()) + ".");
  const UniqueFd copy_root(retry_interrupted(
      [&] { return ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
  if (!copy_root.valid()) return cannot_copy();
  if (auto done = copier.copy(root.get(), copy_root.get(), listed, {}); !done.is_ok())
    return fail(done.error_message());
  return std::move(copier.result);
}

}  // namespace qm
