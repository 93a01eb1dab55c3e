// Which addresses leave the application for the system's handler.
#include "core/page/openable_address.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// Feeds tables of addresses to the two functions that decide what is handed to the system.
// is_openable_address gives a yes or no, checked first on ordinary addresses and then on overlong
// ones and ones with control characters. openable_address gives the address to hand on, which for
// mail may be shorter than the one that came in.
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

TEST(OpenableAddress, HostileAddressesAreRefusedWithoutCrashing) {
  const std::string long_tail(40000, 'a');
  const std::vector<std::pair<std::string, bool>> cases{
      // Long enough to overflow a backtracking pattern's stack; past the cap either way.
      {"https://" + long_tail, false},
      {"https://a" + std::string(kMaxOpenableAddress - 9, 'b'), true},
      {"https://a" + std::string(kMaxOpenableAddress - 8, 'b'), false},
      {"mailto:a@b.c\nBcc: x@y.z", false},
      {std::string("https://example.com/\r\nX"), false},
      {std::string("https://example.com/\tx"), false},
      {std::string("tel:12\x7f"), false},
      {std::string("https://exa\0mple.com", 20), false},
  };
  for (const auto& [address, openable] : cases) {
    // The message shows only the first 60 bytes, as some addresses here run to tens of thousands.
    EXPECT_EQ(is_openable_address(address), openable) << address.substr(0, 60);
  }
}

TEST(OpenableAddress, MailAddressesLoseTheirAttachments) {
  // Parameter names are compared without regard to case and after decoding, so "%61ttach" counts
  // as "attach". When no parameter is left, the question mark goes too. Only names matter:
  // "attach%3Dx" as the value of subject stays, still encoded, and a web address keeps its query
  // whole.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"mailto:a@b.c?subject=Hi&attach=/home/u/.ssh/id_rsa", "mailto:a@b.c?subject=Hi"},
      {"mailto:a@b.c?attachment=file:///etc/passwd&body=x", "mailto:a@b.c?body=x"},
      {"mailto:a@b.c?ATTACH=x&%61ttach=y&Attachment=z", "mailto:a@b.c"},
      {"mailto:a@b.c?subject=attach%3Dx", "mailto:a@b.c?subject=attach%3Dx"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"https://example.com/?attach=x", "https://example.com/?attach=x"},
  };
  // A refusal becomes "<refused>", which no row expects, so it shows up as an ordinary mismatch.
  for (const auto& [address, handed] : cases)
    EXPECT_EQ(openable_address(address).value_or("<refused>"), handed);
}

}  // namespace
}  // namespace qm
