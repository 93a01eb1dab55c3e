// Result of a command invoked from the page: a JSON value or an error text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace qm {

/// What a command answers the page: either a JSON value or a plain error string.
class [[nodiscard]] CommandResult {
 public:
  static CommandResult ok(nlohmann::json value = nullptr) {
    return CommandResult(true, std::move(value), {});
  }
  static CommandResult error(std::string message) {
    return CommandResult(false, nullptr, std::move(message));
  }

  [[nodiscard]] bool is_ok() const { return ok_; }
  [[nodiscard]] const nlohmann::json& value() const { return value_; }
  [[nodiscard]] const std::string& error_message() const { return error_; }

 private:
  CommandResult(bool ok, nlohmann::json value, std::string error)
      : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
  bool ok_;
  nlohmann::json value_;
  std::string error_;
};

}  // namespace qm
