#include "platform/posix/path_resolution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace qm {
namespace {

// Linux's own limit on links followed while resolving one path.
constexpr int kMaxLinkHops = 40;

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out;
}

/// Applies `component` to the resolved prefix `out`.
void push_component(std::vector<std::string>& out, const std::string& component) {
  if (component == ".") return;
  if (component == "..") {
    if (!out.empty()) out.pop_back();
    return;
  }
  out.push_back(component);
}

}  // namespace

std::optional<std::string> normalize_absolute_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string> out;
  for (const auto& c : split(path)) push_component(out, c);
  return join(out);
}

std::optional<std::string> resolve_path(std::string_view path, FinalLink final_link) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  // Components still to visit, in reverse so that a link's target can be pushed in front.
  std::vector<std::string> pending = split(path);
  std::reverse(pending.begin(), pending.end());
  std::vector<std::string> done;
  bool missing = false;  // below a missing component nothing can be a link
  int hops = 0;
  while (!pending.empty()) {
    std::string c = std::move(pending.back());
    pending.pop_back();
    if (c == "." || c == "..") {
      // ".." is taken lexically against the resolved prefix, so it never climbs out through a link.
      push_component(done, c);
      continue;
    }
    done.push_back(c);
    if (missing) continue;
    if (pending.empty() && final_link == FinalLink::Keep) break;
    const std::string current = join(done);
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      missing = true;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    if (++hops > kMaxLinkHops) return std::nullopt;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    done.pop_back();
    if (!target.empty() && target.front() == '/') done.clear();
    auto parts = split(target);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
  }
  return join(done);
}

}  // namespace qm
