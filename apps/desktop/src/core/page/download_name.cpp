#include "core/page/download_name.h"

namespace qm {

std::string safe_file_name(std::string_view suggested) {
  if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  for (const char c : suggested) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name.push_back(c);
  }
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

namespace {

// `stem` + `tail` cut to kMaxFileNameBytes at a character boundary of `stem`; a tail that alone
// is too long (an "extension" of hundreds of bytes) is cut the same way as part of the name.
std::string fit_name(std::string_view stem, std::string_view tail) {
  if (stem.size() + tail.size() <= kMaxFileNameBytes) return std::string(stem) + std::string(tail);
  if (tail.size() >= kMaxFileNameBytes) return fit_name(std::string(stem) + std::string(tail), "");
  std::size_t cut = kMaxFileNameBytes - tail.size();
  // A byte 10xxxxxx continues the character before it: cut before that character instead.
  while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  return std::string(stem.substr(0, cut)) + std::string(tail);
}

}  // namespace

Result<std::string> unique_download_path(std::string_view folder, std::string_view suggested,
                                         const std::function<bool(const std::string&)>& exists) {
  const std::string name = safe_file_name(suggested);
  std::string base = std::string(folder);
  if (!base.empty() && base.back() != '/') base.push_back('/');
  // A leading dot starts a hidden name, not an extension.
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  std::string candidate = base + fit_name(stem, extension);
  for (int n = 1; exists(candidate); ++n) {
    if (n > kMaxDownloadNameTries)
      return fail("no free file name for " + name + " in " + std::string(folder));
    candidate = base + fit_name(stem, " (" + std::to_string(n) + ")" + extension);
  }
  return candidate;
}

}  // namespace qm
