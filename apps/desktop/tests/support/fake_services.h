// Test doubles for the backend services that plug-ins reach.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace qm::testing {

/// Records what plug-ins ask of the system; dialogs stay open until the test answers them.
class FakeServices : public DesktopServices {
 public:
  CommandResult open_with_system_handler(std::string_view uri) override {
    opened.emplace_back(uri);
    return open_result;
  }
  void show_message_dialog(MessageDialog dialog, std::function<void(bool)> done) override {
    dialogs.push_back(std::move(dialog));
    answers.push_back(std::move(done));
  }

  std::vector<std::string> opened;
  CommandResult open_result = CommandResult::ok();
  std::vector<MessageDialog> dialogs;
  std::vector<std::function<void(bool)>> answers;
};

/// Collects the answer of one command.
struct Answer {
  bool called = false;
  bool ok = false;
  nlohmann::json value;
  std::string error;
  Reply reply() {
    return [this](CommandResult result) {
      called = true;
      ok = result.is_ok();
      value = result.value();
      error = result.error_message();
    };
  }
};

}  // namespace qm::testing
