// Long requests put back together from the pieces the page sends.
#include "core/bridge/request_pieces.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(RequestPieces, PutsARequestBackTogetherFromItsPiecesAlsoBesideAnother) {
  RequestPieces pieces(1 << 20);
  EXPECT_FALSE(pieces.add("+1:{\"cmd\":\"get_da").value());
  EXPECT_FALSE(pieces.add("+2:{\"cmd\":").value());
  EXPECT_FALSE(pieces.add("+1:ta_dir\",").value());
  EXPECT_EQ(pieces.add("=1:\"args\":{\"text\":\"+=:\"}}").value(),
            R"({"cmd":"get_data_dir","args":{"text":"+=:"}})");
  EXPECT_EQ(pieces.add("=2:\"x\"}").value(), R"({"cmd":"x"})");
  // A whole request is never taken for a piece.
  EXPECT_FALSE(is_request_piece(R"({"cmd":"x"})"));
  EXPECT_TRUE(is_request_piece("=7:"));
}

TEST(RequestPieces, ARequestPastTheBoundIsRefusedAndForgotten) {
  RequestPieces pieces(10);
  EXPECT_FALSE(pieces.add("+1:12345").value());
  EXPECT_EQ(pieces.add("+1:678901").error_message(),
            "invalid bridge request: more than the 0 MiB one request may carry");
  // What came before is gone: the same id starts afresh.
  EXPECT_EQ(pieces.add("=1:abc").value(), "abc");
  for (const char* malformed : {"+:abc", "=abc", "+"})
    EXPECT_EQ(pieces.add(malformed).error_message(),
              "invalid bridge request: a piece without its request's id")
        << malformed;
}

TEST(RequestPieces, ClearForgetsRequestsStillComingIn) {
  RequestPieces pieces(1 << 20);
  EXPECT_FALSE(pieces.add("+1:left by the page before").value());
  pieces.clear();
  EXPECT_EQ(pieces.add("=1:{}").value(), "{}");
}

}  // namespace
}  // namespace qm
