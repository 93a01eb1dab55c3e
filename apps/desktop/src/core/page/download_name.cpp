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
  std::string candidate = base + name;
  for (int n = 1; exists(candidate); ++n) {
    if (n > kMaxDownloadNameTries)
      return fail("no free file name for " + name + " in " + std::string(folder));
    candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
  }
  return candidate;
}

}  // namespace qm
