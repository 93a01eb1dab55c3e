/*
 * Feeds verify_minisign good and damaged signatures and compares its verdicts and error texts.
 * TestSigner makes most signatures while the tests run, over the bytes of kInstaller, and one test
 * reads files that the minisign tool wrote, so signer and verifier cannot merely agree with each
 * other. The refusal cases run through a single table that pairs an input with the start of its
 * expected error. The last test covers the base64 helpers, which the signature tests also use to
 * take a signature line apart.
 */
#include "plugins/updater/minisign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/minisign_signer.h"

namespace qm {
namespace {

using testing::bytes_of;
using testing::TestSigner;

// The space after \x03 matters: "e" is a hex digit and would otherwise be read as part of the
// escape.
const std::string kInstaller = "quillmoor installer bytes \x01\x02\x03 end";

TEST(Minisign, AcceptsGoodSignaturesInBothForms) {
  TestSigner signer;
  for (bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "pre-hashed" : "plain");
    const std::string file = signer.signature_file(bytes_of(kInstaller), prehashed);
    // As a file, as the base64 form a release description carries, and with a plain key file.
    EXPECT_TRUE(verify_minisign(bytes_of(kInstaller), file, signer.public_key_base64()).is_ok());
    EXPECT_TRUE(
        verify_minisign(bytes_of(kInstaller), TestSigner::b64(file), signer.public_key_base64()).is_ok());
    EXPECT_TRUE(verify_minisign(bytes_of(kInstaller), file, signer.public_key_file()).is_ok());
  }
}

TEST(Minisign, RefusesBadSignatures) {
  TestSigner signer;
  TestSigner other;
  const std::string good = signer.signature_file(bytes_of(kInstaller), true);

  std::string flipped_data = kInstaller;
  // Index 3 is the first "l" of "quillmoor" (0x6C), which becomes "m" (0x6D); the length stays the
  // same, so the content alone gives the change away.
  flipped_data[3] = static_cast<char>(flipped_data[3] ^ 0x01);

  // Another key id over a valid signature by the trusted key: the id must match.
  TestSigner same_key_other_id = signer;
  // The copy keeps the key pair of `signer`, and changing the copy leaves `signer` itself usable
  // for the other cases. XOR with 0xFF alters the byte whatever its value was.
  same_key_other_id.key_id[0] ^= 0xFF;
  const std::string other_id = same_key_other_id.signature_file(bytes_of(kInstaller), true);

  std::string tampered_comment = good;
  // The 8 is the length of "file:app". The signature over the data stays valid here, so the global
  // signature, which covers the trusted comment, has to catch the edit.
  tampered_comment.replace(tampered_comment.find("file:app"), 8, "file:evil");

  std::string flipped_sig = good;
  {
    // Flip one bit inside the signature line's decoded bytes and re-encode it.
    const auto start = flipped_sig.find('\n') + 1;
    // `end` is the newline itself and stays out of the substring, because decode_base64 refuses
    // text with a line break in it.
    const auto end = flipped_sig.find('\n', start);
    std::string raw;
    ASSERT_TRUE(decode_base64(flipped_sig.substr(start, end - start), raw));
    // A decoded signature line holds two algorithm bytes, eight key id bytes and then the 64
    // signature bytes, so index 20 is byte 10 of the signature. A flip below index 10 would hit
    // the algorithm or the id and give another error.
    raw[20] = static_cast<char>(raw[20] ^ 0x40);
    flipped_sig.replace(start, end - start, TestSigner::b64(raw));
  }

  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    std::string pubkey;
    // A prefix is enough, because some messages go on with details such as key ids that change
    // from run to run.
    std::string expected_start;
  };
  const Case cases[] = {
      {"flipped data byte", flipped_data, good, signer.public_key_base64(),
       "the signature does not match the data"},
      {"flipped signature bit", kInstaller, flipped_sig, signer.public_key_base64(),
       "the signature does not match the data"},
      {"signed by a foreign key", kInstaller, other.signature_file(bytes_of(kInstaller), true),
       signer.public_key_base64(), "the signature was made with key "},
      {"another key id", kInstaller, other_id, signer.public_key_base64(),
       "the signature was made with key "},
      {"tampered trusted comment", kInstaller, tampered_comment, signer.public_key_base64(),
       "the signature's trusted comment does not match its global signature"},
      {"bad base64", kInstaller, "not*base64!", signer.public_key_base64(),
       "invalid signature: not a minisign signature file"},
      {"bad base64 in the signature line", kInstaller,
       "untrusted comment: x\n@@@@\ntrusted comment: y\nAAAA\n", signer.public_key_base64(),
       "invalid signature: the signature line is not a valid encoded signature"},
      {"truncated file", kInstaller, good.substr(0, good.find("trusted comment:")),
       signer.public_key_base64(), "invalid signature: not a minisign signature file"},
      {"malformed public key", kInstaller, good, "AAAA", "invalid public key: wrong length"},
  };
  for (const auto& c : cases) {
    const auto verified = verify_minisign(bytes_of(c.data), c.signature, c.pubkey);
    EXPECT_FALSE(verified.is_ok()) << c.name;
    EXPECT_TRUE(verified.error_message().starts_with(c.expected_start))
        << c.name << ": " << verified.error_message();
  }
}

std::string read_fixture(const char* name) {
  const auto path = std::filesystem::path(QM_SOURCE_DIR) / "tests/support/minisign-fixture" / name;
  std::ifstream in(path, std::ios::binary);
  // Reads the file to its end. A file that cannot be opened gives an empty string rather than an
  // error.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Minisign, VerifiesWhatTheMinisignToolWrote) {
  // Made once with the minisign tool and a throw-away key: both signature forms it writes.
  const std::string data = read_fixture("installer.bin");
  const std::string pubkey = read_fixture("fixture.pub");
  // Without this check a missing fixture would show up as a confusing signature failure.
  ASSERT_FALSE(data.empty());
  for (const char* sig : {"hashed.minisig", "legacy.minisig"}) {
    EXPECT_TRUE(verify_minisign(bytes_of(data), read_fixture(sig), pubkey).is_ok()) << sig;
    // One extra byte at the end must break both forms, which shows that the success above depends
    // on the data.
    EXPECT_EQ(verify_minisign(bytes_of(data + "!"), read_fixture(sig), pubkey).error_message(),
              "the signature does not match the data")
        << sig;
  }
}

TEST(Minisign, Base64RoundTripsAndRefusesGarbage) {
  // Lengths 1, 2 and 3 cover the padding forms: "a" gives "YQ==", "ab" gives "YWI=" and "abc"
  // gives "YWJj". The last sample needs its explicit length because it starts with a NUL byte.
  const std::string samples[] = {"", "a", "ab", "abc", std::string("\0\xff\x10", 3)};
  for (const auto& s : samples) {
    std::string back;
    const std::string enc = encode_base64(bytes_of(s));
    if (s.empty()) {
      EXPECT_EQ(enc, "");
      continue;
    }
    ASSERT_TRUE(decode_base64(enc, back)) << enc;
    EXPECT_EQ(back, s);
  }
  std::string out;
  // In order: a length that is no multiple of four, padding before the end, a character outside
  // the alphabet, and a line break and a space, which are not skipped.
  for (const char* bad : {"abc", "ab=c", "a$bc", "YWJj\n", "YW Jj"})
    EXPECT_FALSE(decode_base64(bad, out)) << bad;
}

}  // namespace
}  // namespace qm
