// Calling a registered command the way the bridge does, and waiting for its answer.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/plugin/plugin_host.h"
#include "support/fake_services.h"

namespace qm::testing {

/// Runs `full_name` ("plugin:<plugin>|<command>") of `host` with `args`; the command must answer at once.
[[nodiscard]] inline CommandResult call_command(const PluginHost& host, const std::string& full_name,
                                                const nlohmann::json& args = nlohmann::json::object()) {
  const CommandHandler* handler = host.find(full_name);
  if (handler == nullptr) return fail("no handler for " + full_name);
  Answer answer;
  (*handler)(args, answer.reply());
  EXPECT_TRUE(answer.called) << full_name;
  return answer.ok ? CommandResult::ok(answer.value) : fail(answer.error);
}

/// Runs `command` of `plugin` with `args`; `answer` gets the reply whenever it comes (a dialog's, later).
inline void call(const Plugin& plugin, std::string_view command, const nlohmann::json& args, Answer& answer) {
  const CommandHandler* handler = plugin.find(command);
  ASSERT_NE(handler, nullptr) << command;
  (*handler)(args, answer.reply());
}

/// One expected answer of a command: its value, or its exact error when `error` is set.
struct Expect {
  const char* command;
  nlohmann::json args;
  nlohmann::json answer;  // ignored when `error` is set
  const char* error = nullptr;
};

/// Calls each command of `cases` on `host` and checks its answer.
inline void expect_all(const PluginHost& host, std::initializer_list<Expect> cases) {
  for (const auto& c : cases) {
    const auto r = call_command(host, c.command, c.args);
    if (c.error != nullptr) {
      EXPECT_EQ(r.error_message(), c.error) << c.command << " " << c.args.dump();
    } else {
      ASSERT_TRUE(r.is_ok()) << c.command << " " << c.args.dump() << ": " << r.error_message();
      EXPECT_EQ(r.value(), c.answer) << c.command << " " << c.args.dump();
    }
  }
}

}  // namespace qm::testing
