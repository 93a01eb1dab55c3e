/*
 * Turns a drop of files into page scripts in two steps. `plan_drop` picks by listed size which
 * files to read, and `drop_scripts` turns the contents into JavaScript that rebuilds them in the
 * page. The scripts share one record in the page, stored under the drop's id: the first creates
 * it, the next ones fill it piece by piece, and the last removes it and dispatches the event, so
 * their order matters.
 */
#include "core/page/dropped_files.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

std::string megabytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// A JSON string is also a valid JavaScript literal, quotes and escapes included. With `replace`,
// bytes that are not UTF-8 become U+FFFD; the default handler would throw on such a file name.
std::string js_text(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string base64(std::string_view bytes) {
  // Every 3 bytes, or part of them, become 4 characters: 4 bytes give 4 * (6 / 3) = 8.
  // `EVP_EncodeBlock` also writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(written, 0)));
  return out;
}

}  // namespace

DropPlan plan_drop(const std::vector<DropCandidate>& candidates) {
  DropPlan plan;
  std::uintmax_t total = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DropCandidate& file = candidates[i];
    // Checked before the sum below, so a huge listed size cannot overflow `total`.
    if (file.size > kMaxDroppedFileBytes) {
      plan.refusals.push_back(file.name + " is too large (" + megabytes(file.size) + "MB). Maximum is 5MB.");
    } else if (total + file.size > kMaxDropBytes) {
      plan.refusals.push_back(file.name + " was not dropped: one drop carries at most 64MB.");
    } else {
      // Only accepted files count. After twelve files of 5 MB (60 MB) another of 5 MB is refused,
      // yet a 4 MB file after it still fits, at exactly 64 MB.
      total += file.size;
      plan.accepted.push_back(i);
    }
  }
  return plan;
}

std::vector<std::string> drop_scripts(const std::vector<DroppedFile>& files, int x, int y, std::uint64_t id,
                                      std::size_t piece_bytes) {
  const std::string drop = "globalThis.__quillmoorDrops?.[" + std::to_string(id) + "]";
  std::vector<std::string> scripts;
  // A page loaded meanwhile has no record: its pieces and the drop itself then do nothing.
  scripts.push_back("(globalThis.__quillmoorDrops ||= {})[" + std::to_string(id) + "] = [];");
  for (std::size_t index = 0; index < files.size(); ++index) {
    const DroppedFile& file = files[index];
    const std::string record = "d[" + std::to_string(index) + "]";
    std::size_t at = 0;
    do {  // an empty file still gets its one piece
      // `piece_bytes` must be above zero, or `at` would never reach the end of a file that has
      // contents.
      const std::string_view piece = std::string_view(file.bytes).substr(at, piece_bytes);
      // The first piece of a file creates its entry through `||=` and later ones only append.
      // `atob` yields one character per byte, hence the copy through `charCodeAt`.
      scripts.push_back("(() => { const d = " + drop + "; if (!d) return; " + record +
                        " ||= { name: " + js_text(file.name) + ", type: " + js_text(file.type) +
                        ", parts: [] }; const s = atob(\"" + base64(piece) +
                        "\"); const b = new Uint8Array(s.length); for (let i = 0; i < s.length; i++) b[i] = "
                        "s.charCodeAt(i); " +
                        record + ".parts.push(b); })();");
      at += piece.size();
    } while (at < file.bytes.size());
  }
  // The record is deleted before the event goes out, so the pieces do not stay behind in the page.
  // A point outside the view has no element, and the body then gets the drop.
  scripts.push_back(
      "(() => { const d = " + drop + "; if (!d) return; delete globalThis.__quillmoorDrops[" +
      std::to_string(id) +
      "]; const dt = new DataTransfer(); for (const f of d) dt.items.add(new File(f.parts, f.name, "
      "{ type: f.type })); const x = " +
      std::to_string(x) + ", y = " + std::to_string(y) +
      "; const target = document.elementFromPoint(x, y) || document.body; target.dispatchEvent(new "
      "DragEvent('drop', { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, "
      "dataTransfer: dt })); })();");
  return scripts;
}

}  // namespace qm
