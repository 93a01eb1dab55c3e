/*
 * Turns the update service's JSON into a checked release description, or the first reason it
 * cannot be used. Fields are looked up so that null counts as absent, then checked for type, and
 * the version and date also for form. The download data comes either from a map of platforms or
 * from one top-level pair, never from both.
 */
#include "plugins/updater/release.h"

namespace qm {
namespace {

// Reads exactly `n` digits, so "5-" fails where two are wanted. `value` may hold a partial number
// after a failure; callers use it after success alone.
bool digits_at(std::string_view s, std::size_t pos, std::size_t n, int& value) {
  if (pos + n > s.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// `month` indexes the table and must be 1 to 12, which the caller checks first. By the century
// rule 2000 is a leap year and 1900 is not.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The pointer refers into `obj` and is valid as long as that value is neither changed nor
// destroyed.
const nlohmann::json* field(const nlohmann::json& obj, const char* name) {
  auto it = obj.find(name);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

Result<std::string> required_text(const nlohmann::json& obj, const char* name) {
  const auto* v = field(obj, name);
  if (v == nullptr) return fail(std::string("the `") + name + "` field was not set on the updater response");
  if (!v->is_string()) return fail(std::string("invalid type for `") + name + "`: expected a string");
  return v->get<std::string>();
}

/// The url and signature fields of `obj`.
Result<ReleasePlatform> read_platform(const nlohmann::json& obj) {
  auto url = required_text(obj, "url");
  if (!url.is_ok()) return fail(url.error_message());
  auto signature = required_text(obj, "signature");
  if (!signature.is_ok()) return fail(signature.error_message());
  return ReleasePlatform{std::move(url).value(), std::move(signature).value()};
}

}  // namespace

// The date and time sit at fixed offsets, so each separator is read by index after a length test.
// The tests run left to right and stop at the first failure, which keeps the reads inside the
// text.
Result<void> check_rfc3339(std::string_view s) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits_at(s, 0, 4, year) || s.size() < 5 || s[4] != '-' || !digits_at(s, 5, 2, month) ||
      s.size() < 8 || s[7] != '-' || !digits_at(s, 8, 2, day)) {
    return fail("expected a date as YYYY-MM-DD");
  }
  if (month < 1 || month > 12) return fail("month out of range");
  if (day < 1 || day > days_in_month(year, month)) return fail("day out of range");
  if (s.size() < 11 || (s[10] != 'T' && s[10] != 't' && s[10] != ' '))
    return fail("expected 'T' between date and time");
  if (!digits_at(s, 11, 2, hour) || s.size() < 14 || s[13] != ':' || !digits_at(s, 14, 2, minute) ||
      s.size() < 17 || s[16] != ':' || !digits_at(s, 17, 2, second)) {
    return fail("expected a time as hh:mm:ss");
  }
  // 60 is a leap second.
  if (hour > 23 || minute > 59 || second > 60) return fail("time out of range");
  // From here the length varies. In "2024-05-01T12:00:00.5+02:00" the point is at 19, the fraction
  // ends at 21, the offset takes six characters, and `pos` reaches 27, the length of the text.
  std::size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    const std::size_t start = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return fail("expected digits after the decimal point");
  }
  if (pos >= s.size()) return fail("missing time zone offset");
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh = 0, om = 0;
    if (!digits_at(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !digits_at(s, pos + 4, 2, om)) {
      return fail("expected a time zone offset as +hh:mm");
    }
    if (oh > 23 || om > 59) return fail("time zone offset out of range");
    pos += 6;
  } else {
    return fail("expected 'Z' or a time zone offset");
  }
  // Without this a valid date followed by other text, such as "2024-05-01T12:00:00Zx", would pass.
  if (pos != s.size()) return fail("trailing characters after the date-time");
  return {};
}

Result<ReleaseDescription> read_release_description(const nlohmann::json& json) {
  if (!json.is_object()) return fail("the updater response is not a JSON object");
  ReleaseDescription release;

  const auto* version = field(json, "version");
  // `name` stands in when `version` is absent or null. A `version` of the wrong type is an error
  // and does not fall back.
  if (version == nullptr) version = field(json, "name");
  if (version == nullptr) return fail("the `version` field was not set on the updater response");
  if (!version->is_string()) return fail("invalid type for `version`: expected a string");
  // A view into the JSON string, so dropping the prefix copies nothing: "v1.2.3" is parsed as
  // "1.2.3".
  std::string_view text = version->get_ref<const std::string&>();
  while (text.starts_with('v')) text.remove_prefix(1);
  auto parsed = parse_semver(text);
  if (!parsed.is_ok()) return fail(parsed.error_message());
  release.version = std::move(parsed).value();

  if (const auto* notes = field(json, "notes")) {
    if (!notes->is_string()) return fail("invalid type for `notes`: expected a string");
    release.notes = notes->get<std::string>();
  }
  if (const auto* date = field(json, "pub_date")) {
    if (!date->is_string()) return fail("invalid value for `pub_date`: expected a string");
    const auto& d = date->get_ref<const std::string&>();
    if (auto date_ok = check_rfc3339(d); !date_ok.is_ok())
      return fail("invalid value for `pub_date`: " + date_ok.error_message());
    release.pub_date = d;
  }

  // Once `platforms` is present, the top-level url and signature are not read. An empty object
  // gives an empty map, which stays distinct from nullopt.
  if (const auto* platforms = field(json, "platforms")) {
    if (!platforms->is_object()) return fail("invalid type for `platforms`: expected an object");
    std::map<std::string, ReleasePlatform, std::less<>> entries;
    for (const auto& [key, entry] : platforms->items()) {
      // One malformed entry rejects the whole description, even if it belongs to another platform.
      if (!entry.is_object()) return fail("invalid type for platform `" + key + "`: expected an object");
      auto platform = read_platform(entry);
      if (!platform.is_ok()) return fail(platform.error_message());
      entries.emplace(key, std::move(platform).value());
    }
    release.platforms = std::move(entries);
  } else {
    auto everywhere = read_platform(json);
    if (!everywhere.is_ok()) return fail(everywhere.error_message());
    release.everywhere = std::move(everywhere).value();
  }
  return release;
}

}  // namespace qm
