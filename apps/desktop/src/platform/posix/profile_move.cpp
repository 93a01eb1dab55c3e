#include "platform/posix/profile_move.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>
#include <vector>

namespace qm {
namespace fs = std::filesystem;

namespace {

bool exists_no_follow(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> present_entries(const fs::path& folder, std::span<const std::string_view> entries) {
  std::vector<std::string> present;
  for (const std::string_view entry : entries) {
    if (exists_no_follow(folder / entry)) present.emplace_back(entry);
  }
  return present;
}

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// Moves `names` from `from` to `to`, or none of them: on a failure the moved ones go back. Answers
// the failure ("<entry>: <reason>"), empty when all moved; `stuck` is set when one could not go back.
std::string move_all(const fs::path& from, const fs::path& to, const std::vector<std::string>& names,
                     const RenameEntry& rename, bool& stuck) {
  std::vector<std::string> moved;
  for (const std::string& name : names) {
    if (const std::error_code error = rename(from / name, to / name)) {
      for (const std::string& back : moved) {
        if (rename(to / back, from / back)) stuck = true;
      }
      return name + ": " + error.message();
    }
    moved.push_back(name);
  }
  return {};
}

// One line for the page; the folders themselves go to standard error.
std::string cannot_move(const fs::path& old_folder, const fs::path& new_folder, const std::string& why) {
  std::cerr << "quillmoor: the web profile stays in " << old_folder << ", not moved to " << new_folder << ": "
            << why << "\n";
  return "The data folder could not be moved (" + why + "); quillmoor keeps using the old one.";
}

// Puts back what a move that ended half-way (the program was killed) left in the staging folder.
std::string recover(const fs::path& old_folder, const fs::path& staging, const ProfileMoveSteps& steps) {
  if (!exists_no_follow(staging)) return {};
  for (const std::string& name : present_entries(staging, steps.entries)) {
    if (exists_no_follow(old_folder / name))
      return name + " is in both " + old_folder.string() + " and " + staging.string();
    if (const std::error_code error = steps.rename(staging / name, old_folder / name))
      return name + " could not go back from " + staging.string() + ": " + error.message();
  }
  std::error_code error;
  fs::remove(staging, error);
  return error ? staging.string() + ": " + error.message() : std::string();
}

// Moves a profile that an older build left in `old_folder` out of the page's reach, beside it.
void retire(const fs::path& old_folder, const std::vector<std::string>& names,
            const ProfileMoveSteps& steps) {
  const std::string date = steps.today.empty() ? local_date() : steps.today;
  fs::path retired = old_folder.string() + "-former-profile-" + date;
  for (int n = 2; exists_no_follow(retired); ++n)
    retired = old_folder.string() + "-former-profile-" + date + "-" + std::to_string(n);
  std::error_code error;
  fs::create_directory(retired, error);
  bool stuck = false;
  const std::string failed =
      error ? error.message() : move_all(old_folder, retired, names, steps.rename, stuck);
  if (!failed.empty()) {
    // Nothing is lost: the profile in use is the new one, the old one only stays where it was.
    std::cerr << "quillmoor: the former web profile stays in " << old_folder << ": " << failed << "\n";
    if (!stuck) fs::remove(retired, error);
  }
}

}  // namespace

std::error_code rename_entry(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

ProfileMove move_web_profile(const fs::path& old_folder, const fs::path& new_folder,
                             const ProfileMoveSteps& steps) {
  const fs::path staging = new_folder.string() + ".moving";
  if (const std::string left = recover(old_folder, staging, steps); !left.empty())
    return {old_folder.string(), cannot_move(old_folder, new_folder, left)};

  const std::vector<std::string> old_entries = present_entries(old_folder, steps.entries);
  if (!present_entries(new_folder, steps.entries).empty()) {
    if (!old_entries.empty()) retire(old_folder, old_entries, steps);
    return {new_folder.string(), {}};
  }
  std::error_code error;
  if (old_entries.empty()) {
    // A folder that cannot be made is the caller's to report: the start cannot go on without it.
    fs::create_directories(new_folder, error);
    if (!error) fs::permissions(new_folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return {new_folder.string(), {}};
  }

  fs::create_directories(new_folder.parent_path(), error);
  if (!error) fs::create_directory(staging, error);
  if (!error) fs::permissions(staging, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return {old_folder.string(), cannot_move(old_folder, new_folder, error.message())};
  bool stuck = false;
  std::string failed = move_all(old_folder, staging, old_entries, steps.rename, stuck);
  if (failed.empty()) {
    // An empty folder in the way (made by WebKit, say) holds nothing; anything else stops the move.
    if (fs::is_directory(fs::symlink_status(new_folder, error)) && fs::is_empty(new_folder, error))
      fs::remove(new_folder, error);
    if (const std::error_code renamed = steps.rename(staging, new_folder)) {
      failed = new_folder.filename().string() + ": " + renamed.message();
      for (const std::string& name : old_entries) {
        if (steps.rename(staging / name, old_folder / name)) stuck = true;
      }
    }
  }
  if (failed.empty()) return {new_folder.string(), {}};
  if (stuck)
    failed += "; part of it is in " + staging.string();
  else
    fs::remove(staging, error);
  return {old_folder.string(), cannot_move(old_folder, new_folder, failed)};
}

}  // namespace qm
