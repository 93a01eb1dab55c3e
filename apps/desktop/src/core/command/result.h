// The one result type of the host: a value, or the text saying why there is none.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>

namespace qm {

/// The failing half of a Result; converts into a Result of any value type.
struct [[nodiscard]] Failure {
  std::string message;
};

/// A failure with `message`, the text the caller (in the end, often the page) receives.
[[nodiscard]] inline Failure fail(std::string message) { return Failure{std::move(message)}; }

/// What a fallible function answers: its value, or a failure text.
template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit on purpose: a function returns its value or `fail(...)` and nothing else.
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

  static Result ok(T value = T{}) { return Result(std::move(value)); }
  static Result error(std::string message) { return Result(Failure{std::move(message)}); }

  [[nodiscard]] bool is_ok() const { return state_.index() == 0; }
  /// The value; throws std::bad_variant_access on a failure.
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T& value() & { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  /// The failure text; empty for a value.
  [[nodiscard]] const std::string& error_message() const {
    static const std::string kNone;
    return is_ok() ? kNone : std::get<1>(state_);
  }

 private:
  std::variant<T, std::string> state_;
};

/// A fallible step that answers nothing but whether it worked.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a step returns `fail(...)` or `{}`.
  Result(Failure failure) : error_(std::move(failure.message)), failed_(true) {}

  static Result ok() { return {}; }
  static Result error(std::string message) { return Result(Failure{std::move(message)}); }

  [[nodiscard]] bool is_ok() const { return !failed_; }
  [[nodiscard]] const std::string& error_message() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

/// What a command answers the page: a JSON value or an error text.
using CommandResult = Result<nlohmann::json>;

}  // namespace qm
