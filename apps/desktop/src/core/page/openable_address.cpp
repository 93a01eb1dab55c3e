/*
 * Decides whether an address may be passed to the system and in what form. The length and control
 * character checks come first, then the address must start with one of four schemes and go on with
 * a word character. Web and telephone addresses are returned unchanged, while a mail address is
 * rebuilt without its attachment parameters. Callers must therefore use the returned text and not
 * the one they passed in.
 */
#include "core/page/openable_address.h"

#include <array>
#include <cctype>

namespace qm {
namespace {

// The cast matters: `isalnum` is undefined for the negative values that a plain `char` can hold.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool has_control_char(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text is not taken for control characters.
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// A parameter name as the mail program reads it: percent escapes decoded, case folded.
std::string decoded_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // An escape needs two more characters after the percent sign; an incomplete or invalid one is
    // kept as plain text. "%41ttach" gives 4 * 16 + 1 = 65, an "A", which is folded to "a", so the
    // name reads "attach".
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hex_value(name[i + 1]);
      const int low = hex_value(name[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(std::tolower(high * 16 + low)));
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
  }
  return out;
}

// The mail address with every attachment parameter left out of its query.
std::string without_attachments(std::string_view address) {
  const std::size_t query = address.find('?');
  if (query == std::string_view::npos) return std::string(address);
  std::string out(address.substr(0, query));
  std::string_view rest = address.substr(query + 1);
  // Stays '?' until a parameter is kept, so "?attach=x&subject=hi" becomes "?subject=hi". When
  // none is kept, the result has no '?' at all.
  char separator = '?';
  while (true) {
    const std::size_t end = rest.find('&');
    const std::string_view parameter = rest.substr(0, end);
    const std::string name = decoded_name(parameter.substr(0, parameter.find('=')));
    if (!parameter.empty() && name != "attach" && name != "attachment") {
      // The parameter is copied as written; the decoded name serves only for the comparison.
      out.push_back(separator);
      out.append(parameter);
      separator = '&';
    }
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return out;
}

}  // namespace

std::optional<std::string> openable_address(std::string_view address) {
  if (address.size() > kMaxOpenableAddress || has_control_char(address)) return std::nullopt;
  static constexpr std::array<std::string_view, 4> kSchemes{"https://", "http://", "mailto:", "tel:"};
  for (const std::string_view scheme : kSchemes) {
    // The comparison is case-sensitive, so a scheme in capitals matches none of the four and is
    // refused.
    if (address.substr(0, scheme.size()) != scheme) continue;
    const std::string_view rest = address.substr(scheme.size());
    // Something after the scheme, starting with a letter, digit or underscore.
    if (rest.size() < 2 || !is_word_char(rest.front())) return std::nullopt;
    if (scheme == "mailto:") return without_attachments(address);
    return std::string(address);
  }
  return std::nullopt;
}

}  // namespace qm
