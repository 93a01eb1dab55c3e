#include "core/page/openable_address.h"

#include <regex>

namespace qm {

bool is_openable_address(std::string_view address) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address.begin(), address.end(), pattern);
}

}  // namespace qm
