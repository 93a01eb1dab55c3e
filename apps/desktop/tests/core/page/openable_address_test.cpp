// Which addresses leave the application for the system's handler.
#include "core/page/openable_address.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

TEST(OpenableAddress, WebMailAndTelephoneOnly) {
  const std::vector<std::pair<std::string, bool>> cases{{"https://example.com/page", true},
                                                        {"http://example.com", true},
                                                        {"mailto:someone@example.com", true},
                                                        {"tel:0123456789", true},
                                                        {"https://", false},
                                                        {"https://.example", false},
                                                        {"file:///etc/passwd", false},
                                                        {"javascript:alert(1)", false},
                                                        {"ftp://example.com", false},
                                                        {"tel:+44123", false},
                                                        {"quillmoor://app/x", false},
                                                        {"", false},
                                                        {" https://example.com", false}};
  for (const auto& [address, openable] : cases) EXPECT_EQ(is_openable_address(address), openable) << address;
}

}  // namespace
}  // namespace qm
