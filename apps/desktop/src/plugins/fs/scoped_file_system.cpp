#include "plugins/fs/scoped_file_system.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/command/arguments.h"
#include "core/command/names.h"
#include "core/plugin/resource_table.h"
#include "platform/posix/file_descriptor.h"

namespace qm {

namespace fs = std::filesystem;
using nlohmann::json;

/// An open file or a line reader.
struct ScopedFileSystem::Handle {
  UniqueFd fd;
  bool line_reader = false;
  std::string pending;  ///< read from `fd`, not yet answered as lines
  bool at_end = false;
  std::mutex lines_mutex;  ///< a line reader read from two workers at once would tear its lines
};

namespace {

using namespace std::string_view_literals;

constexpr std::array kCommands = {"read_dir"sv,
                                  "read_file"sv,
                                  "read"sv,
                                  "open"sv,
                                  "read_text_file"sv,
                                  "read_text_file_lines"sv,
                                  "read_text_file_lines_next"sv,
                                  "seek"sv,
                                  "stat"sv,
                                  "lstat"sv,
                                  "fstat"sv,
                                  "exists"sv,
                                  "watch"sv,
                                  "unwatch"sv,
                                  "mkdir"sv,
                                  "create"sv,
                                  "copy_file"sv,
                                  "remove"sv,
                                  "rename"sv,
                                  "truncate"sv,
                                  "ftruncate"sv,
                                  "write"sv,
                                  "write_file"sv,
                                  "write_text_file"sv};

// One read answers at most this much; larger files are read through `open` and `read`. The answer
// travels to the page as text a third larger, so this keeps one answer well inside the page's memory.
constexpr std::size_t kMaxWholeFile = std::size_t{64} * 1024 * 1024;
// A line reader's longest line: far past any text line, short of a binary file read as text.
constexpr std::size_t kMaxLine = std::size_t{1024} * 1024;

/// A failed file operation; its text is what the page receives.
class FsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string errno_text(const std::string& what, const std::string& path) { return errno_message(what, path); }

/// The options object of a command; absent options read as empty.
const json& options_arg(const json& args) {
  static const json kNone = json::object();
  const json* options = find_arg(args, "options");
  if (options == nullptr) return kNone;
  if (!options->is_object()) bad_arg("options", "an object");
  return *options;
}

/// A size or an offset the kernel takes as off_t: a whole number, not negative.
off_t count_arg(const json& args, const char* name, off_t fallback) {
  return static_cast<off_t>(
      optional_integer_arg(args, name, "a byte count", 0, std::numeric_limits<off_t>::max())
          .value_or(fallback));
}

std::vector<std::uint8_t> bytes_arg(const json& args, const char* name) {
  const json* v = find_arg(args, name);
  if (v == nullptr || !v->is_array()) bad_arg(name, "an array of bytes");
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const auto& b : *v) {
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
      bad_arg(name, "an array of bytes");
    }
    out.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
  }
  return out;
}

json file_info(const struct stat& st) {
  // Whole milliseconds, as the page's Date takes them.
  auto ms = [](const timespec& t) {
    const std::int64_t whole_ms = static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    return static_cast<double>(whole_ms);
  };
  return {{"isFile", S_ISREG(st.st_mode)},
          {"isDirectory", S_ISDIR(st.st_mode)},
          {"isSymlink", S_ISLNK(st.st_mode)},
          {"size", st.st_size},
          {"mtime", ms(st.st_mtim)},
          {"atime", ms(st.st_atim)},
          {"birthtime", nullptr},
          {"readonly", (st.st_mode & S_IWUSR) == 0},
          {"mode", st.st_mode},
          {"uid", st.st_uid},
          {"gid", st.st_gid},
          {"dev", st.st_dev},
          {"ino", st.st_ino},
          {"nlink", st.st_nlink}};
}

void write_bytes(int fd, std::span<const std::uint8_t> data, const std::string& path) {
  if (const auto written = write_all(fd, data, path); !written.is_ok())
    throw FsError(written.error_message());
}

std::string too_large(const std::string& shown) {
  return "failed to read " + shown + ": the file is larger than " +
         std::to_string(kMaxWholeFile / 1024 / 1024) + " MiB; read it in parts through open and read";
}

/// Where an open descriptor really leads, as the kernel names it.
std::string real_path_of(int fd) {
  std::array<char, PATH_MAX> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string read_whole(UniqueFd fd, const std::string& shown) {
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FsError(errno_text("read", shown));
  if (S_ISDIR(st.st_mode)) throw FsError("failed to read " + shown + ": it is a directory");
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxWholeFile)
    throw FsError(too_large(shown));
  // Read to the end, not to the size: a file may grow, and devices and pipes report none.
  std::string out;
  std::array<char, 65536> chunk{};
  while (true) {
    const ssize_t n = retry_interrupted([&] { return ::read(fd.get(), chunk.data(), chunk.size()); });
    if (n < 0) throw FsError(errno_text("read", shown));
    if (n == 0) return out;
    if (out.size() + static_cast<std::size_t>(n) > kMaxWholeFile) throw FsError(too_large(shown));
    out.append(chunk.data(), static_cast<std::size_t>(n));
  }
}

/// Text as JSON with invalid UTF-8 replaced, so the answer always encodes.
json lossy_text(const std::string& s) {
  return json::parse(json(s).dump(-1, ' ', false, json::error_handler_t::replace));
}

// Bytes travel as base64 text: a third larger than the bytes, where an array of numbers is four times.
json bytes_json(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

int open_flags(const json& options) {
  const bool append = flag_arg(options, "append", false);
  const bool write = flag_arg(options, "write", false) || append;
  const bool read = flag_arg(options, "read", !write);
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  if (append) flags |= O_APPEND;
  if (flag_arg(options, "truncate", false)) flags |= O_TRUNC;
  if (flag_arg(options, "create", false)) flags |= O_CREAT;
  if (flag_arg(options, "createNew", false)) flags |= O_CREAT | O_EXCL;
  return flags;
}

// Files the page makes are read/write at most: no execute, setuid, setgid or sticky bit. Folders
// keep their search bits, which they cannot be used without.
constexpr mode_t kFileModeBits = 0666;
constexpr mode_t kFolderModeBits = 0777;

mode_t mode_of(const json& options, mode_t fallback, mode_t allowed = kFileModeBits) {
  const auto mode =
      optional_integer_arg(options, "mode", "a file mode", 0, std::numeric_limits<mode_t>::max());
  return mode ? static_cast<mode_t>(*mode & allowed) : fallback;
}

}  // namespace

/// The command bodies; each throws FsError or ArgumentError with the page's error text.
struct FsCommands {
  ScopedFileSystem& self;

  /// The next line of a line reader without its line break; nullopt at the end. Fails past `kMaxLine`
  /// bytes. The caller holds the reader's lock.
  static std::optional<std::string> next_line(ScopedFileSystem::Handle& h) {
    std::size_t end = h.pending.find('\n');
    std::array<char, 65536> chunk{};
    while (end == std::string::npos && !h.at_end) {
      if (h.pending.size() > kMaxLine) break;
      const ssize_t n = retry_interrupted([&] { return ::read(h.fd.get(), chunk.data(), chunk.size()); });
      if (n < 0) throw FsError(std::string("failed to read line: ") + std::strerror(errno));
      if (n == 0) h.at_end = true;
      const std::size_t searched = h.pending.size();
      h.pending.append(chunk.data(), static_cast<std::size_t>(n));
      end = h.pending.find('\n', searched);
    }
    const std::size_t length = end == std::string::npos ? h.pending.size() : end;
    if (length > kMaxLine) {
      throw FsError("failed to read line: longer than " + std::to_string(kMaxLine / 1024 / 1024) + " MiB");
    }
    if (end == std::string::npos && h.pending.empty()) return std::nullopt;
    std::string line = h.pending.substr(0, length);
    h.pending.erase(0, end == std::string::npos ? length : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  std::string checked(const json& args, const char* name, FinalLink link = FinalLink::Follow) const {
    const std::string path = text_arg(args, name);
    auto result = self.scope_.check(path, link);
    if (!result.is_ok()) throw FsError(result.error_message());
    return std::move(result).value();
  }

  std::shared_ptr<ScopedFileSystem::Handle> handle(const json& args) const {
    auto h = self.handle(args);
    if (!h.is_ok()) throw FsError(h.error_message());
    return std::move(h).value();
  }

  /// Opens a checked path from its verified folder, so a link swapped in after the check is not
  /// followed, not even to truncate on the way; what was opened is checked again by the descriptor's
  /// real path.
  UniqueFd open_checked(const std::string& path, const std::string& shown, int flags, mode_t mode,
                        const char* what) const {
    UniqueFd fd = open_at(placed(path, shown, what), flags, mode);
    if (!fd.valid()) throw FsError(errno_text(what, shown));
    const std::string real = real_path_of(fd.get());
    if (real.empty() || !self.scope_.admits(real, FinalLink::Keep)) throw FsError("forbidden path: " + shown);
    return fd;
  }

  /// A checked path reached from its folder: the folder opened without following a link put in its
  /// place and confirmed by the descriptor's real path, and the last name, for the *at calls (which
  /// follow no link in that name).
  struct Placed {
    UniqueFd folder;
    std::string name;
  };

  static Placed placed(const std::string& path, const std::string& shown, const char* what) {
    const fs::path p(path);
    const std::string parent = p.parent_path().string();
    std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") throw FsError("forbidden path: " + shown);
    UniqueFd folder(retry_interrupted(
        [&] { return ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!folder.valid()) throw FsError(errno_text(what, shown));
    // A folder on the way swapped for a link since the check leads elsewhere: refused.
    if (real_path_of(folder.get()) != parent) throw FsError("forbidden path: " + shown);
    return {std::move(folder), std::move(name)};
  }

  /// Opens the last name of a placed path without following a link there.
  static UniqueFd open_at(const Placed& at, int flags, mode_t mode = 0) {
    return UniqueFd(retry_interrupted(
        [&] { return ::openat(at.folder.get(), at.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); }));
  }

  json open_file(const std::string& path, const std::string& shown, int flags, mode_t mode) const {
    UniqueFd fd = open_checked(path, shown, flags, mode, "open");
    auto h = std::make_shared<ScopedFileSystem::Handle>();
    h->fd = std::move(fd);
    return self.keep(std::move(h));
  }

  void write_path(const json& args, const std::vector<std::uint8_t>& data) const {
    const std::string path = checked(args, "path");
    const json& options = options_arg(args);
    int flags = O_WRONLY | O_CLOEXEC | (flag_arg(options, "append", false) ? O_APPEND : O_TRUNC);
    if (flag_arg(options, "create", true)) flags |= O_CREAT;
    if (flag_arg(options, "createNew", false)) flags |= O_CREAT | O_EXCL;
    const mode_t mode = mode_of(options, 0644);
    UniqueFd fd = open_checked(path, text_arg(args, "path"), flags, mode, "write");
    write_bytes(fd.get(), data, text_arg(args, "path"));
  }

  /// Refuses a move that would widen the scope or take a scope folder away: every file below the
  /// source must be admitted where it is and where it would land, and no scope folder may move.
  void check_move(const std::string& from, const std::string& to, const std::string& shown_from,
                  const std::string& shown_to) const {
    if (self.scope_.holds_scope_folder(from))
      throw FsError("forbidden path: " + shown_from + " (a scope folder)");
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const std::string below = it->path().string();
      const std::string landed = to + below.substr(from.size());
      if (!self.scope_.admits(below, FinalLink::Keep)) {
        throw FsError("forbidden path: " + shown_from + " (it holds " + below + ")");
      }
      if (!self.scope_.admits(landed, FinalLink::Keep)) {
        throw FsError("forbidden path: " + shown_to + " (it would hold " + landed + ")");
      }
    }
    if (ec) throw FsError("failed to rename " + shown_from + ": " + ec.message());
  }

  /// Refuses a recursive removal when anything below the folder lies outside the scope.
  void remove_tree(const std::string& path, const std::string& shown) const {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!self.scope_.admits(it->path().string(), FinalLink::Keep)) {
        throw FsError("forbidden path: " + shown + " (it holds " + it->path().string() + ")");
      }
    }
    fs::remove_all(path, ec);
    if (ec) throw FsError("failed to remove " + shown + ": " + ec.message());
  }

  json run(std::string_view name, const json& args) const {
    const json& options = options_arg(args);
    if (name == "read_dir") {
      const std::string path = checked(args, "path");
      json entries = json::array();
      std::error_code ec;
      for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // Only what the scope would let the page touch: a listing is a read too.
        if (!self.scope_.admits(it->path().string(), FinalLink::Keep)) continue;
        const auto st = it->symlink_status();
        entries.push_back({{"name", it->path().filename().string()},
                           {"isDirectory", fs::is_directory(st)},
                           {"isFile", fs::is_regular_file(st)},
                           {"isSymlink", fs::is_symlink(st)}});
      }
      if (ec) throw FsError("failed to read directory " + text_arg(args, "path") + ": " + ec.message());
      return entries;
    }
    if (name == "read_file" || name == "read_text_file") {
      const std::string shown = text_arg(args, "path");
      std::string text =
          read_whole(open_checked(checked(args, "path"), shown, O_RDONLY | O_CLOEXEC, 0, "open"), shown);
      return name == "read_file" ? bytes_json(text) : lossy_text(text);
    }
    if (name == "read_text_file_lines") {
      const std::string shown = text_arg(args, "path");
      auto h = std::make_shared<ScopedFileSystem::Handle>();
      h->fd = open_checked(checked(args, "path"), shown, O_RDONLY | O_CLOEXEC, 0, "open");
      h->line_reader = true;
      return self.keep(std::move(h));
    }
    if (name == "read_text_file_lines_next") {
      auto h = handle(args);
      if (!h->line_reader) throw FsError("resource is not a line reader");
      std::optional<std::string> line;
      {
        std::lock_guard lock(h->lines_mutex);
        line = next_line(*h);
      }
      if (!line) return nullptr;
      return lossy_text(*line);
    }
    if (name == "open") {
      return open_file(checked(args, "path"), text_arg(args, "path"), open_flags(options),
                       mode_of(options, 0644));
    }
    if (name == "create") {
      return open_file(checked(args, "path"), text_arg(args, "path"), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                       0644);
    }
    if (name == "read") {
      auto h = handle(args);
      const auto len = static_cast<std::size_t>(integer_arg(args, "len", "a byte count", 0));
      // A read answers at most what a whole-file read may: asking for more allocates no more.
      std::string buf(std::min(len, kMaxWholeFile), '\0');
      const ssize_t n = retry_interrupted([&] { return ::read(h->fd.get(), buf.data(), buf.size()); });
      if (n < 0) throw FsError(std::string("failed to read: ") + std::strerror(errno));
      buf.resize(static_cast<std::size_t>(n));
      return bytes_json(buf);
    }
    if (name == "write") {
      auto h = handle(args);
      const auto data = bytes_arg(args, "data");
      write_bytes(h->fd.get(), data, "file");
      return data.size();
    }
    if (name == "seek") {
      auto h = handle(args);
      const auto offset = static_cast<off_t>(integer_arg(args, "offset", "an integer"));
      const auto w = optional_integer_arg(args, "whence", "0, 1 or 2", 0, 2).value_or(0);
      const off_t pos = ::lseek(h->fd.get(), offset, w == 0 ? SEEK_SET : w == 1 ? SEEK_CUR : SEEK_END);
      if (pos < 0) throw FsError(std::string("failed to seek: ") + std::strerror(errno));
      return pos;
    }
    if (name == "stat" || name == "lstat") {
      // `stat` checks the path with its last link resolved, so what is reached is never a link.
      const std::string path = checked(args, "path", name == "lstat" ? FinalLink::Keep : FinalLink::Follow);
      const Placed at = placed(path, text_arg(args, "path"), "stat");
      struct stat st {};
      if (::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        throw FsError(errno_text("stat", text_arg(args, "path")));
      }
      return file_info(st);
    }
    if (name == "fstat") {
      auto h = handle(args);
      struct stat st {};
      if (!h->fd.valid() || ::fstat(h->fd.get(), &st) != 0)
        throw FsError(std::string("failed to stat: ") + std::strerror(errno));
      return file_info(st);
    }
    if (name == "exists") {
      const std::string path = checked(args, "path");
      const fs::path p(path);
      std::error_code ec;
      // No folder to hold it: it does not exist.
      if (!fs::is_directory(fs::symlink_status(p.parent_path(), ec))) return false;
      const Placed at = placed(path, text_arg(args, "path"), "stat");
      struct stat st {};
      return ::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (name == "watch" || name == "unwatch") {
      throw FsError("watching files is not supported by this build of quillmoor");
    }
    if (name == "mkdir") {
      const std::string path = checked(args, "path");
      const std::string shown = text_arg(args, "path");
      const mode_t mode = mode_of(options, 0777, kFolderModeBits);
      std::vector<std::string> missing{path};
      if (flag_arg(options, "recursive", false)) {
        // Every folder made on the way must itself lie in the scope.
        missing.clear();
        std::error_code ec;
        for (fs::path p = path; !p.empty() && p != p.root_path() && !fs::exists(fs::symlink_status(p, ec));
             p = p.parent_path()) {
          if (!self.scope_.admits(p.string())) throw FsError("forbidden path: " + p.string());
          missing.push_back(p.string());
        }
        std::reverse(missing.begin(), missing.end());
      }
      const bool recursive = flag_arg(options, "recursive", false);
      if (recursive && missing.empty()) {
        // Already there: as long as it is a folder.
        const Placed at = placed(path, shown, "create directory");
        struct stat st {};
        if (::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(st.st_mode)) {
          throw FsError("failed to create directory " + shown + ": " + std::strerror(EEXIST));
        }
      }
      for (const std::string& folder : missing) {
        const Placed at = placed(folder, shown, "create directory");
        if (::mkdirat(at.folder.get(), at.name.c_str(), mode) == 0) continue;
        struct stat st {};
        // Made meanwhile is as good, for a recursive make; a link there is not.
        if (recursive && errno == EEXIST &&
            ::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode)) {
          continue;
        }
        throw FsError(errno_text("create directory", shown));
      }
      return nullptr;
    }
    if (name == "copy_file") {
      const std::string shown = text_arg(args, "fromPath");
      const Placed from = placed(checked(args, "fromPath"), shown, "copy");
      const Placed to = placed(checked(args, "toPath"), text_arg(args, "toPath"), "copy");
      const UniqueFd in = open_at(from, O_RDONLY);
      struct stat st {};
      if (!in.valid() || ::fstat(in.get(), &st) != 0) throw FsError(errno_text("copy", shown));
      if (!S_ISREG(st.st_mode)) throw FsError("failed to copy " + shown + ": it is not a file");
      const UniqueFd out = open_at(to, O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & kFileModeBits);
      if (!out.valid()) throw FsError(errno_text("copy", shown));
      std::array<char, 65536> chunk{};
      while (true) {
        const ssize_t n = retry_interrupted([&] { return ::read(in.get(), chunk.data(), chunk.size()); });
        if (n < 0) throw FsError(errno_text("copy", shown));
        if (n == 0) break;
        write_bytes(
            out.get(),
            std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), static_cast<std::size_t>(n)),
            text_arg(args, "toPath"));
      }
      return nullptr;
    }
    if (name == "remove") {
      const std::string path = checked(args, "path", FinalLink::Keep);
      const std::string shown = text_arg(args, "path");
      const Placed at = placed(path, shown, "remove");
      struct stat st {};
      if (::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        throw FsError(errno_text("remove", shown));
      if (S_ISDIR(st.st_mode) && flag_arg(options, "recursive", false)) {
        remove_tree(path, shown);
      } else if (::unlinkat(at.folder.get(), at.name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
        throw FsError(errno_text("remove", shown));
      }
      return nullptr;
    }
    if (name == "rename") {
      const std::string from = checked(args, "oldPath", FinalLink::Keep);
      const std::string to = checked(args, "newPath", FinalLink::Keep);
      check_move(from, to, text_arg(args, "oldPath"), text_arg(args, "newPath"));
      const Placed old_at = placed(from, text_arg(args, "oldPath"), "rename");
      const Placed new_at = placed(to, text_arg(args, "newPath"), "rename");
      if (::renameat(old_at.folder.get(), old_at.name.c_str(), new_at.folder.get(), new_at.name.c_str()) != 0)
        throw FsError(errno_text("rename", text_arg(args, "oldPath")));
      return nullptr;
    }
    if (name == "truncate") {
      const Placed at = placed(checked(args, "path"), text_arg(args, "path"), "truncate");
      const UniqueFd fd = open_at(at, O_WRONLY);
      if (!fd.valid() || ::ftruncate(fd.get(), count_arg(args, "len", 0)) != 0) {
        throw FsError(errno_text("truncate", text_arg(args, "path")));
      }
      return nullptr;
    }
    if (name == "ftruncate") {
      auto h = handle(args);
      if (::ftruncate(h->fd.get(), count_arg(args, "len", 0)) != 0) {
        throw FsError(std::string("failed to truncate: ") + std::strerror(errno));
      }
      return nullptr;
    }
    if (name == "write_file") {
      write_path(args, bytes_arg(args, "data"));
      return nullptr;
    }
    if (name == "write_text_file") {
      const std::string text = text_arg(args, "data");
      write_path(args, {text.begin(), text.end()});
      return nullptr;
    }
    throw FsError(command_not_found(plugin_command_name("fs", name)));
  }
};

ScopedFileSystem::ScopedFileSystem(PathScope scope) : scope_(std::move(scope)) {}
ScopedFileSystem::~ScopedFileSystem() = default;

std::span<const std::string_view> ScopedFileSystem::command_names() { return kCommands; }

CommandResult ScopedFileSystem::call(std::string_view name, const json& args) {
  try {
    return CommandResult::ok(FsCommands{*this}.run(name, args));
  } catch (const Failure& f) {
    return CommandResult::error(f.message);
  } catch (const std::exception& e) {
    return CommandResult::error(e.what());
  }
}

std::uint32_t ScopedFileSystem::keep(std::shared_ptr<Handle> handle) {
  std::lock_guard lock(mutex_);
  if (handles_.size() >= kMaxOpenHandles) {
    throw FsError("too many open files: at most " + std::to_string(kMaxOpenHandles) +
                  " may be open at once; close one first");
  }
  const std::uint32_t rid = next_resource_id();
  handles_.emplace(rid, std::move(handle));
  return rid;
}

Result<std::shared_ptr<ScopedFileSystem::Handle>> ScopedFileSystem::handle(const json& args) {
  const std::uint32_t rid = resource_id_arg(args);
  std::lock_guard lock(mutex_);
  auto it = handles_.find(rid);
  if (it == handles_.end()) return fail(invalid_resource_id(rid));
  return it->second;
}

void ScopedFileSystem::close_all() {
  std::lock_guard lock(mutex_);
  handles_.clear();
}

bool ScopedFileSystem::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return handles_.erase(rid) > 0;
}

}  // namespace qm
