/*
 * Parses minisign keys and signatures and checks data against them with libsodium. Text is first
 * freed of an optional outer base64 layer, then split into lines, and the base64 lines are decoded
 * into fixed layouts: a two-byte algorithm tag, an eight-byte key id, then the key or signature.
 * Verification parses both texts, compares the ids, checks the signature over the data and last
 * the one over the trusted comment. The first failure ends the check with its reason.
 */
#include "plugins/updater/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace qm {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The function-local static runs sodium_init once, even with several threads arriving together,
// and its outcome holds for the life of the process. A result of 1 means already initialised,
// hence the test for non-negative.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The returned views point into `text`, which must outlive them. Empty lines in the middle are
// kept because callers count lines, while trailing ones are dropped: "a\r\n\r\nb\n" gives "a", ""
// and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(trim_line(text.substr(start, end - start)));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// Minisign texts may come wrapped in one more base64 layer; unwrap it when the
/// result looks like a minisign file.
std::string unwrap(std::string_view text) {
  std::string decoded;
  // A bare key line is valid base64 too, but decodes to bytes starting with "Ed", so it fails the
  // prefix test and is returned as it came.
  if (decode_base64(trim_blanks(text), decoded) && decoded.starts_with(kUntrusted)) return decoded;
  return std::string(text);
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  // minisign prints the id as a little-endian 64-bit number.
  std::string out;
  // Two hex digits and the terminating NUL. Bytes 01 to 08 come out as 0807060504030201.
  char buf[3];
  for (int i = 7; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, "%02X", id[static_cast<std::size_t>(i)]);
    out += buf;
  }
  return out;
}

}  // namespace

bool decode_base64(std::string_view text, std::string& out) {
  if (!ensure_sodium() || text.empty() || text.size() % 4 != 0) return false;
  // Four characters give at most three bytes, and padding lowers the real count: 100 characters
  // ending in one "=" reserve 75 bytes and set `len` to 74.
  std::vector<unsigned char> buf(text.size() / 4 * 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // With an end pointer given, libsodium stops at the first foreign character without failing, so
  // the end must also be compared with the end of the text. `out` is written after both tests
  // pass.
  if (sodium_base642bin(buf.data(), buf.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  out.assign(reinterpret_cast<const char*>(buf.data()), len);
  return true;
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  ensure_sodium();
  // The length macro counts the NUL that libsodium writes: three bytes need 5 characters here and
  // leave 4 after the pop.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  // This string must stay alive while `lines` is used, as the lines are views into it.
  const std::string file = unwrap(text);
  const auto lines = split_lines(file);
  std::string_view key_line;
  if (lines.size() == 1) {
    key_line = lines[0];
  } else if (lines.size() == 2 && lines[0].starts_with(kUntrusted)) {
    key_line = lines[1];
  } else {
    return fail("invalid public key: expected an untrusted comment and a key line");
  }
  std::string raw;
  if (!decode_base64(key_line, raw)) return fail("invalid public key: the key line is not valid base64");
  // Tag, key id and Ed25519 key make 42 bytes, so the id starts at offset 2 and the key at 10.
  if (raw.size() != 2 + 8 + 32) return fail("invalid public key: wrong length");
  if (raw.compare(0, 2, "Ed") != 0) return fail("invalid public key: unsupported signature algorithm");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
  const std::string file = unwrap(text);
  const auto lines = split_lines(file);
  // The four lines are a comment, the signature, the trusted comment and the global signature.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail("invalid signature: not a minisign signature file");
  }
  std::string raw;
  if (!decode_base64(lines[1], raw) || raw.size() != 2 + 8 + 64) {
    return fail("invalid signature: the signature line is not a valid encoded signature");
  }
  MinisignSignature sig;
  // The tags differ only in the case of the second letter, and that selects what the signature
  // covers.
  if (raw.compare(0, 2, "Ed") == 0) {
    sig.prehashed = false;
  } else if (raw.compare(0, 2, "ED") == 0) {
    sig.prehashed = true;
  } else {
    return fail("invalid signature: unsupported signature algorithm");
  }
  std::memcpy(sig.key_id.data(), raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), raw.data() + 10, 64);
  // Kept byte for byte after the prefix, since the global signature is computed over exactly this
  // text.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::string global;
  if (!decode_base64(lines[3], global) || global.size() != 64) {
    return fail("invalid signature: the global signature is not valid");
  }
  std::memcpy(sig.global_signature.data(), global.data(), 64);
  return sig;
}

Result<void> verify_minisign(std::span<const std::uint8_t> data, std::string_view signature_text,
                             std::string_view public_key_text) {
  if (!ensure_sodium()) return fail("signature check unavailable: libsodium failed to initialise");
  const auto key_or = parse_minisign_public_key(public_key_text);
  if (!key_or.is_ok()) return fail(key_or.error_message());
  const auto sig_or = parse_minisign_signature(signature_text);
  if (!sig_or.is_ok()) return fail(sig_or.error_message());
  const auto& key = key_or.value();
  const auto& sig = sig_or.value();

  // Without this test a wrong key would surface as a plain mismatch; here the message can name
  // both ids.
  if (sig.key_id != key.key_id) {
    return fail("the signature was made with key " + key_id_hex(sig.key_id) + ", not with the trusted key " +
                key_id_hex(key.key_id));
  }
  // Starts as a failure, so nothing but a successful check can turn it to 0.
  int verified = -1;
  if (sig.prehashed) {
    // The hash uses the full 64 bytes; a shorter BLAKE2b output is a different hash, not a prefix,
    // and would never match.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (verified != 0) return fail("the signature does not match the data");

  // The trusted comment is covered by its own signature over signature || comment.
  std::vector<unsigned char> global_msg(sig.signature.begin(), sig.signature.end());
  // The message is the 64 signature bytes followed by the comment without its prefix or line end,
  // which ties the comment to this one signature.
  global_msg.insert(global_msg.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global_msg.data(), global_msg.size(),
                                  key.key.data()) != 0) {
    return fail("the signature's trusted comment does not match its global signature");
  }
  return {};
}

}  // namespace qm
