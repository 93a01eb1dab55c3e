// The one argument reader of every command: typed readers that fail with the argument's name and
// the expected type, in one message style.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command/messages.h"
#include "core/command/result.h"

namespace qm {

/// A bad or missing argument; its text is what the page receives.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The argument `key` when present and not null; null otherwise (also when `args` is no object).
[[nodiscard]] inline const nlohmann::json* find_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

/// Throws the refusal of argument `key`: "invalid args `key`: expected <expected>".
[[noreturn]] inline void bad_arg(const char* key, const char* expected) {
  throw ArgumentError(invalid_argument(key, expected));
}

/// An optional text argument.
[[nodiscard]] inline std::optional<std::string> optional_text_arg(const nlohmann::json& args,
                                                                  const char* key) {
  const auto* v = find_arg(args, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) bad_arg(key, "text");
  return v->get<std::string>();
}

/// A required text argument.
[[nodiscard]] inline std::string text_arg(const nlohmann::json& args, const char* key) {
  auto v = optional_text_arg(args, key);
  if (!v) bad_arg(key, "text");
  return std::move(*v);
}

/// A required list of texts.
[[nodiscard]] inline std::vector<std::string> text_list_arg(const nlohmann::json& args, const char* key) {
  const auto* v = find_arg(args, key);
  if (v == nullptr || !v->is_array()) bad_arg(key, "a list of texts");
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) bad_arg(key, "a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

/// An optional number.
[[nodiscard]] inline std::optional<double> optional_number_arg(const nlohmann::json& args, const char* key) {
  const auto* v = find_arg(args, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) bad_arg(key, "a number");
  return v->get<double>();
}

/// A required number.
[[nodiscard]] inline double number_arg(const nlohmann::json& args, const char* key) {
  const auto v = optional_number_arg(args, key);
  if (!v) bad_arg(key, "a number");
  return *v;
}

/// A boolean, `fallback` when absent.
[[nodiscard]] inline bool flag_arg(const nlohmann::json& args, const char* key, bool fallback) {
  const auto* v = find_arg(args, key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) bad_arg(key, "a boolean");
  return v->get<bool>();
}

/// A whole number in [min, max], or nullopt when absent. Parsed JSON keeps large numbers unsigned and
/// negative ones signed; both are compared as what they are, so nothing wraps into range.
[[nodiscard]] inline std::optional<std::int64_t> optional_integer_arg(const nlohmann::json& args,
                                                                      const char* key, const char* expected,
                                                                      std::int64_t min, std::int64_t max) {
  const auto* v = find_arg(args, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto n = v->get<std::uint64_t>();
    if (max < 0 || n > static_cast<std::uint64_t>(max)) bad_arg(key, expected);
    return static_cast<std::int64_t>(n);
  }
  if (!v->is_number_integer()) bad_arg(key, expected);
  const auto n = v->get<std::int64_t>();
  if (n < min || n > max) bad_arg(key, expected);
  return n;
}

/// A required whole number in [min, max].
[[nodiscard]] inline std::int64_t integer_arg(const nlohmann::json& args, const char* key,
                                              const char* expected,
                                              std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                                              std::int64_t max = std::numeric_limits<std::int64_t>::max()) {
  const auto v = optional_integer_arg(args, key, expected, min, max);
  if (!v) bad_arg(key, expected);
  return *v;
}

/// The id of something the page holds open (a file, a found update). Ids are 32-bit: a larger
/// number is refused rather than cut down to some other resource's id.
[[nodiscard]] inline std::uint32_t resource_id_arg(const nlohmann::json& args, const char* key = "rid") {
  return static_cast<std::uint32_t>(
      integer_arg(args, key, "a resource id", 0, std::numeric_limits<std::uint32_t>::max()));
}

/// A command body that answers a value or throws; any throw becomes the command's error text.
[[nodiscard]] inline std::function<CommandResult(const nlohmann::json&)> answering(
    std::function<nlohmann::json(const nlohmann::json& args)> body) {
  return [body = std::move(body)](const nlohmann::json& args) -> CommandResult {
    try {
      return body(args);
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  };
}

}  // namespace qm
