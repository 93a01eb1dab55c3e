/*
 * Parses strict semantic versions, prints them and orders them. `parse_semver` moves one cursor,
 * `pos`, through the text; the reading helpers start at it and, on success, leave it on the first
 * character they did not take, so the steps must run in textual order. Bad input comes back as a
 * failed `Result` with a message.
 */
#include "core/manifest/semver.h"

#include <algorithm>
#include <charconv>

namespace qm {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// The empty test is needed because `all_of` is true for an empty range.
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

std::string describe(char c) { return std::string("unexpected character '") + c + "'"; }

/// Reads one numeric component at `pos`.
Result<void> read_number(std::string_view text, std::size_t& pos, std::uint64_t& out, const char* what) {
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  if (pos == start) {
    if (start >= text.size()) return fail(std::string("unexpected end of input while parsing ") + what);
    return fail(describe(text[start]) + " while parsing " + what);
  }
  const std::string_view digits = text.substr(start, pos - start);
  // A lone `0` is valid, `01` is not.
  if (digits.size() > 1 && digits[0] == '0') return fail(std::string("invalid leading zero in ") + what);
  // `from_chars` reports overflow instead of wrapping: 18446744073709551615 still fits, one more
  // fails.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    return fail(std::string("value of ") + what + " exceeds the largest supported number");
  }
  return {};
}

/// Reads dot-separated identifiers up to `stop` (or the end).
Result<void> read_identifiers(std::string_view text, std::size_t& pos, char stop, bool numeric_rules,
                              std::vector<std::string>& out, const char* what) {
  // A NUL `stop` means "read to the end". For other values `find` gives npos when the character is
  // absent, and `min` turns that into the end of the text.
  const std::size_t end = stop == '\0' ? text.size() : std::min(text.find(stop, pos), text.size());
  std::string_view part = text.substr(pos, end - pos);
  pos = end;
  std::size_t begin = 0;
  while (true) {
    const std::size_t dot = part.find('.', begin);
    const std::string_view ident =
        part.substr(begin, dot == std::string_view::npos ? part.npos : dot - begin);
    // Catches nothing after the sign (`1.2.3-`), a doubled dot (`a..b`) and a trailing dot, where
    // `begin` equals the part's size and `substr` yields empty text.
    if (ident.empty()) return fail(std::string("empty identifier segment in ") + what);
    for (char c : ident) {
      if (!is_ident_char(c)) return fail(describe(c) + " in " + what);
    }
    // Applies to pre-releases only: `1.0.0-01` fails, `1.0.0+01` parses. `0a` passes in both, as
    // it is not all digits.
    if (numeric_rules && all_digits(ident) && ident.size() > 1 && ident[0] == '0') {
      return fail(std::string("invalid leading zero in ") + what);
    }
    out.emplace_back(ident);
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  return {};
}

// The first differing pair decides: numbers sort below words and words go by byte value, so `1` <
// `Beta` < `alpha`. When one list begins the other, the shorter is less: `alpha` < `alpha.1`.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const bool an = all_digits(a[i]);
    const bool bn = all_digits(b[i]);
    if (an && bn) {
      // Numeric identifiers compare by value; without leading zeros length orders first.
      if (a[i].size() != b[i].size()) return a[i].size() <=> b[i].size();
      // At equal length, text order is numeric order; `9` against `10` was already settled by
      // length.
      if (auto c = a[i] <=> b[i]; std::is_neq(c)) return c;
    } else if (an != bn) {
      return an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a[i].compare(b[i]); c != 0) {
      return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
  }
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    // Works as a separator test because parsed identifiers are not empty.
    if (!out.empty()) out += '.';
    out += p;
  }
  return out;
}

}  // namespace

std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + join(pre);
  if (!build.empty()) out += "+" + join(build);
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; std::is_neq(c)) return c;
  if (auto c = a.minor <=> b.minor; std::is_neq(c)) return c;
  if (auto c = a.patch <=> b.patch; std::is_neq(c)) return c;
  // Must precede the list comparison, which would rank the empty list lowest, whereas `1.0.0-rc`
  // has to sort below `1.0.0`.
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_identifiers(a.pre, b.pre); std::is_neq(c)) return c;
  // The last tie-break keeps this order in step with the defaulted `==`: versions that differ only
  // in build are not equal, and `1.0.0` < `1.0.0+1`.
  return compare_identifiers(a.build, b.build);
}

Result<SemVer> parse_semver(std::string_view text) {
  if (text.empty()) return fail(std::string("empty string, expected a semver version"));
  SemVer v;
  std::size_t pos = 0;
  const char* names[] = {"major version number", "minor version number", "patch version number"};
  // Shares its index with `names`, so both arrays must keep the same order.
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    if (auto read = read_number(text, pos, *fields[i], names[i]); !read.is_ok())
      return fail(read.error_message());
    if (i < 2) {
      if (pos >= text.size())
        return fail(std::string("unexpected end of input while parsing ") + names[i + 1]);
      if (text[pos] != '.') return fail(describe(text[pos]) + " after " + names[i]);
      ++pos;
    }
  }
  if (pos < text.size() && text[pos] == '-') {
    ++pos;
    if (auto read = read_identifiers(text, pos, '+', true, v.pre, "pre-release identifier"); !read.is_ok())
      return fail(read.error_message());
  }
  if (pos < text.size() && text[pos] == '+') {
    ++pos;
    if (auto read = read_identifiers(text, pos, '\0', false, v.build, "build metadata"); !read.is_ok())
      return fail(read.error_message());
  }
  if (pos < text.size()) return fail(describe(text[pos]) + " after patch version number");
  return v;
}

}  // namespace qm
