/*
 * Checks, decodes and renames file names byte by byte. One decoder, sequence_length, decides what
 * counts as valid UTF-8 for both is_utf8 and shown_bytes, so the two agree. readable_name passes
 * valid names through; the rest go through windows_1252_to_utf8 and then numbered until the result
 * is free. The caller's set carries the state between calls, so the order in which names arrive
 * decides which one gets a number.
 */
#include "platform/posix/readable_name.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace qm {
namespace {

// Longest name a Linux file system takes, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// Windows-1252's 0x80 to 0x9F; the unassigned five keep their own value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough here: the largest value passed in is 0x2122, and a code point above
// 0xFFFF would need a fourth. 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop reads on, so a sequence cut off by the end of the name counts as
  // invalid.
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Two-byte overlong forms are already gone because leads start at 0xC2; E0 80 80 decodes to 0
  // and is refused here.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

// `name` cut to at most `limit` bytes at the end of a character.
std::string cut_to(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  // name[cut] is the first byte dropped; while it is a continuation byte the cut would split a
  // character. "aé" cut to 2 bytes gives "a".
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<std::uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

// "stem (n).ext" within the byte limit; a leading dot is no extension.
std::string numbered(const std::string& name, int n) {
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string extension = has_extension ? name.substr(dot) : "";
  const std::string suffix = n > 1 ? " (" + std::to_string(n) + ")" : "";
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  // Without this branch the subtraction below would wrap around for a very long extension; the
  // number then goes at the very end.
  if (extension.size() + suffix.size() >= kMaxNameBytes)
    return cut_to(name, kMaxNameBytes - suffix.size()) + suffix;
  return cut_to(stem, kMaxNameBytes - extension.size() - suffix.size()) + suffix + extension;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string windows_1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x80 && byte < 0xA0) {
      append_utf8(out, kHighControls[byte - 0x80]);
    } else {
      append_utf8(out, byte);
    }
  }
  return out;
}

std::string shown_bytes(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = sequence_length(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    // Room for the backslash, x, two digits and the terminating null.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X",
                  static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])));
    out += escaped;
    ++at;
  }
  return out;
}

std::string readable_name(std::string_view bytes, std::set<std::string>& taken) {
  if (is_utf8(bytes)) {
    taken.emplace(bytes);
    return std::string(bytes);
  }
  const std::string base = windows_1252_to_utf8(bytes);
  // Even the first try goes through numbered, since decoding can double or triple the length: 200
  // bytes of 0xE9 become 400.
  std::string name = numbered(base, 1);
  // Each try starts from base again, so numbers replace one another and never pile up.
  for (int n = 2; taken.count(name) != 0; ++n) name = numbered(base, n);
  taken.insert(name);
  return name;
}

}  // namespace qm
