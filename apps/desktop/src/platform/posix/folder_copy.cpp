#include "platform/posix/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <string_view>
#include <utility>

#include "platform/posix/file_descriptor.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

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

struct Listed {
  std::vector<fs::path> folders;  // relative, parents first
  std::vector<fs::path> files;    // relative
  std::size_t skipped = 0;
};

// Lists everything to copy, stopping as soon as a limit is passed.
Result<Listed> list_all(const fs::path& source, const FolderCopyLimits& limits, FolderAccess& access) {
  Listed listed;
  std::uintmax_t bytes = 0;
  std::vector<FolderEntry> entries;
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    const fs::path relative = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    if (const std::error_code error = access.list(relative.empty() ? source : source / relative, entries)) {
      if (relative.empty() && entries.empty())
        return fail("The folder could not be read: " + error.message() + ".");
      // A subfolder that vanished or may not be read; what was listed before the error still counts.
      ++listed.skipped;
      if (entries.empty()) continue;
    }
    if (!relative.empty()) listed.folders.push_back(relative);
    for (const FolderEntry& entry : entries) {
      if (hidden(entry.name)) continue;
      const fs::path path = relative / entry.name;
      switch (entry.kind) {
        case EntryKind::Folder:
          pending.push_back(path);
          break;
        case EntryKind::File:
          bytes += entry.size;
          listed.files.push_back(path);
          if (listed.files.size() > limits.max_files) return too_many_files(limits);
          if (bytes > limits.max_bytes) return too_many_bytes(limits);
          break;
        case EntryKind::Unreadable:
          ++listed.skipped;
          break;
        case EntryKind::Link:
        case EntryKind::Special:
          break;  // never followed, never opened: a pipe would hang the copy
      }
    }
  }
  return listed;
}

}  // namespace

std::error_code DiskFolderAccess::list(const fs::path& folder, std::vector<FolderEntry>& entries) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return error;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return error;
    FolderEntry entry{it->path().filename().string()};
    std::error_code entry_error;
    const fs::file_status status = it->symlink_status(entry_error);
    if (entry_error) {
      entries.push_back(std::move(entry));  // vanished since it was listed: Unreadable
      continue;
    }
    if (fs::is_symlink(status)) {
      entry.kind = EntryKind::Link;
    } else if (fs::is_directory(status)) {
      entry.kind = EntryKind::Folder;
    } else if (fs::is_regular_file(status)) {
      entry.size = it->file_size(entry_error);
      entry.kind = entry_error ? EntryKind::Unreadable : EntryKind::File;
    } else {
      entry.kind = EntryKind::Special;
    }
    entries.push_back(std::move(entry));
  }
  return error;
}

std::error_code DiskFolderAccess::make_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return error;
}

std::error_code DiskFolderAccess::copy_file(const fs::path& from, const fs::path& to, std::uintmax_t& bytes) {
  bytes = 0;
  // No link is followed and nothing but a regular file is read, even if one was swapped in after
  // the listing; O_NONBLOCK keeps a pipe put there from holding the open.
  UniqueFd in(retry_interrupted(
      [&] { return ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (!in.valid()) return last_error();
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return last_error();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::not_supported);
  UniqueFd out(
      retry_interrupted([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
  if (!out.valid()) return last_error();
  std::array<std::uint8_t, 1 << 16> buffer{};
  for (;;) {
    const ssize_t got = retry_interrupted([&] { return ::read(in.get(), buffer.data(), buffer.size()); });
    if (got < 0) return last_error();
    if (got == 0) break;
    if (!write_all(out.get(), std::span(buffer.data(), static_cast<std::size_t>(got)), to.string()).is_ok())
      return last_error();
    bytes += static_cast<std::uintmax_t>(got);
  }
  if (!out.close()) return last_error();
  return {};
}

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
                               FolderAccess& access) {
  auto listed = list_all(source, limits, access);
  if (!listed.is_ok()) return fail(listed.error_message());
  FolderCopy copy{0, listed.value().skipped};
  if (const std::error_code error = access.make_folder(target))
    return fail("The folder could not be copied for the page: " + error.message() + ".");
  for (const fs::path& folder : listed.value().folders) {
    if (const std::error_code error = access.make_folder(target / folder))
      return fail("The folder could not be copied for the page: " + error.message() + ".");
  }
  std::uintmax_t total = 0;
  for (const fs::path& file : listed.value().files) {
    std::uintmax_t bytes = 0;
    const fs::path to = target / file;
    if (access.copy_file(source / file, to, bytes)) {
      ++copy.skipped;  // vanished or unreadable since it was listed
      std::error_code ignored;
      fs::remove(to, ignored);
      continue;
    }
    // A file that grew since the listing still counts against the limit.
    total += bytes;
    if (total > limits.max_bytes) return too_many_bytes(limits);
    ++copy.copied;
  }
  return copy;
}

}  // namespace qm
