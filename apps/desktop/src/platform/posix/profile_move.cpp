#include "platform/posix/profile_move.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

std::string move_web_profile(const std::string& old_folder, const std::string& new_folder,
                             std::span<const std::string_view> entries) {
  std::error_code ec;
  fs::create_directories(new_folder, ec);
  if (ec) {
    std::cerr << "quillmoor: the web profile stays in " << old_folder << ": " << new_folder << ": "
              << ec.message() << "\n";
    return old_folder;
  }
  fs::permissions(new_folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  bool moved_all = true;
  for (const std::string_view entry : entries) {
    const fs::path from = fs::path(old_folder) / entry;
    const fs::path to = fs::path(new_folder) / entry;
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) continue;
    // One rename per entry within one parent: the entry is wholly in one place or the other.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      std::cerr << "quillmoor: could not move " << from.string() << " to " << to.string() << "\n";
      moved_all = false;
    }
  }
  return moved_all ? new_folder : old_folder;
}

}  // namespace qm
