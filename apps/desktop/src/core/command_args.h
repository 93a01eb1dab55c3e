// Reading a command's arguments: typed readers that fail with the argument's name and the expected type.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command.h"

namespace qm {

/// A bad or missing argument; its text is what the page receives.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The argument `key` when present and not null; null otherwise.
[[nodiscard]] inline const nlohmann::json* find_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] inline void bad_arg(const char* key, const char* expected) {
  throw ArgumentError(std::string("invalid args `") + key + "`: expected " + expected);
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

/// A required number.
[[nodiscard]] inline double number_arg(const nlohmann::json& args, const char* key) {
  const auto* v = find_arg(args, key);
  if (v == nullptr || !v->is_number()) bad_arg(key, "a number");
  return v->get<double>();
}

/// A command body that answers a value or throws; any throw becomes the command's error text.
[[nodiscard]] inline std::function<CommandResult(const nlohmann::json&)> answering(
    std::function<nlohmann::json(const nlohmann::json& args)> body) {
  return [body = std::move(body)](const nlohmann::json& args) {
    try {
      return CommandResult::ok(body(args));
    } catch (const std::exception& e) {
      return CommandResult::error(e.what());
    }
  };
}

}  // namespace qm
