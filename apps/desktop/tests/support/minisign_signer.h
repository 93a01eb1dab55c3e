// Test-only minisign signer: a key pair made in the test and signatures in both forms.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "plugins/updater/minisign.h"

namespace qm::testing {

/// A freshly generated minisign key pair.
struct TestSigner {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};

  TestSigner() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk.data(), sk.data());
    randombytes_buf(key_id.data(), key_id.size());
  }

  /// The public-key file's text.
  [[nodiscard]] std::string public_key_file() const {
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    raw.append(reinterpret_cast<const char*>(pk.data()), pk.size());
    return "untrusted comment: minisign public key\n" + b64(raw) + "\n";
  }

  /// The public key as the manifest carries it: base64 of the key file.
  [[nodiscard]] std::string public_key_base64() const { return b64(public_key_file()); }

  /// A signature file over `data`; `prehashed` selects the Blake2b-512 form.
  [[nodiscard]] std::string signature_file(
      std::span<const std::uint8_t> data, bool prehashed,
      const std::string& trusted = "timestamp:1700000000\tfile:app") const {
    std::array<std::uint8_t, crypto_sign_BYTES> sig{};
    if (prehashed) {
      std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
      crypto_sign_detached(sig.data(), nullptr, hash.data(), hash.size(), sk.data());
    } else {
      crypto_sign_detached(sig.data(), nullptr, data.data(), data.size(), sk.data());
    }
    std::string line = prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    line.append(reinterpret_cast<const char*>(sig.data()), sig.size());
    std::string global_msg(reinterpret_cast<const char*>(sig.data()), sig.size());
    global_msg += trusted;
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const std::uint8_t*>(global_msg.data()),
                         global_msg.size(), sk.data());
    return "untrusted comment: signature from minisign secret key\n" + b64(line) +
           "\ntrusted comment: " + trusted + "\n" +
           b64(std::string(reinterpret_cast<const char*>(global.data()), global.size())) + "\n";
  }

  /// The signature as an update description carries it: base64 of the signature file.
  [[nodiscard]] std::string signature_base64(std::span<const std::uint8_t> data,
                                             bool prehashed = true) const {
    return b64(signature_file(data, prehashed));
  }

  static std::string b64(const std::string& s) {
    return encode_base64({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
  }
};

/// The bytes of a string, for signing.
inline std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace qm::testing
