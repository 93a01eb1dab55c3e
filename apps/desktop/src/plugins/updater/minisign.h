// minisign public keys and signatures (Ed25519, plain and Blake2b-512 pre-hashed), verified on libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/command/result.h"

namespace qm {

/// A minisign public key: its 8-byte id and the Ed25519 public key.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

/// A parsed minisign signature file.
struct MinisignSignature {
  bool prehashed = false;  ///< "ED": the signature covers the Blake2b-512 hash of the data
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  ///< the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

/// Parses a public key given as the two-line key file or its base64 form (as the
/// manifest carries it), or the bare base64 key line.
[[nodiscard]] Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

/// Parses a signature given as the signature file's text or its base64 form
/// (as an update description carries it).
[[nodiscard]] Result<MinisignSignature> parse_minisign_signature(std::string_view text);

/// Checks `data` against `signature_text` with `public_key_text`; fails with the reason a signature
/// is not valid.
[[nodiscard]] Result<void> verify_minisign(std::span<const std::uint8_t> data,
                                           std::string_view signature_text, std::string_view public_key_text);

/// Standard base64 (with padding) decoding; false on any character or length outside the alphabet.
[[nodiscard]] bool decode_base64(std::string_view text, std::string& out);

/// Standard base64 encoding with padding.
[[nodiscard]] std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace qm
