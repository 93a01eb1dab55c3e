// Files dropped onto the window, handed to the page within what the page accepts: a file over the
// page's largest image is refused before it is read, one drop carries a bounded total, and the
// files reach the page in pieces small enough that no single script holds up the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

/// The page's own limit for an image it takes from a drop or a paste.
inline constexpr std::uintmax_t kMaxDroppedFileBytes = std::uintmax_t{5} << 20;
/// All files of one drop together.
inline constexpr std::uintmax_t kMaxDropBytes = std::uintmax_t{64} << 20;
/// Bytes of one file in one page script (before base64): a few milliseconds of decoding.
inline constexpr std::size_t kDropPieceBytes = std::size_t{192} << 10;

/// A dropped file as listed, before it is read.
struct DropCandidate {
  std::string name;
  std::uintmax_t size = 0;
};

/// Which candidates are read, and a line for the user about each one that is not.
struct DropPlan {
  std::vector<std::size_t> accepted;  ///< indexes into the candidates
  std::vector<std::string> refusals;
};

/// Decides by size alone, in drop order.
[[nodiscard]] DropPlan plan_drop(const std::vector<DropCandidate>& candidates);

/// A dropped file read for the page.
struct DroppedFile {
  std::string name;
  std::string type;   ///< media type, may be empty
  std::string bytes;  ///< the contents
};

/// The page scripts that deliver `files` as one drop event at (x, y) of the view: pieces that each
/// carry at most `piece_bytes` of one file, then the script that makes the files and dispatches the
/// drop. `id` keeps two drops in flight apart. Run them in order, one after the other.
[[nodiscard]] std::vector<std::string> drop_scripts(const std::vector<DroppedFile>& files, int x, int y,
                                                    std::uint64_t id,
                                                    std::size_t piece_bytes = kDropPieceBytes);

}  // namespace qm
