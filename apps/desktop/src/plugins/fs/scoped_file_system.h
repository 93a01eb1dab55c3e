// The file-system commands, each confined to the file-system scope.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "core/command/result.h"
#include "plugins/fs/scope.h"

namespace qm {

/// The granted file-system operations over one scope. Every path a command touches is checked
/// and the command then acts on the checked, resolved path. Open files live under resource ids.
/// Safe to call from several threads.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(PathScope scope);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

  /// Runs the command `name` (e.g. "read_text_file") with the page's arguments.
  [[nodiscard]] CommandResult call(std::string_view name, const nlohmann::json& args);

  /// Names of the commands `call` answers.
  [[nodiscard]] static std::span<const std::string_view> command_names();

  /// Open files and line readers a page may hold at once: far more than any page needs, far fewer
  /// than the process may open (the web view needs descriptors of its own).
  static constexpr std::size_t kMaxOpenHandles = 256;

  /// Closes the open file or line reader under `rid`; false when there is none.
  bool close(std::uint32_t rid);

  /// Closes every open file and line reader (the page that opened them is gone).
  void close_all();

 private:
  struct Handle;
  std::uint32_t keep(std::shared_ptr<Handle> handle);
  [[nodiscard]] Result<std::shared_ptr<Handle>> handle(const nlohmann::json& args);

  PathScope scope_;
  std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Handle>> handles_;

  friend struct FsCommands;
};

}  // namespace qm
