#pragma once
// AES-128 (FIPS-197) and the CBC mode used by PDF's AESV2 crypt filter: the 16-byte
// initialisation vector is stored in front of the data, and the plain text is padded with
// k bytes of value k (1 <= k <= 16).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class Aes128 {
 public:
  using Block = std::array<uint8_t, 16>;
  explicit Aes128(const uint8_t key[16]);
  void EncryptBlock(const uint8_t in[16], uint8_t out[16]) const;
  void DecryptBlock(const uint8_t in[16], uint8_t out[16]) const;

 private:
  uint8_t round_keys_[11][16];
};

// Deciphers IV + cipher text. Returns nothing when the key is not 16 bytes, the data hold no
// more than the IV, or the cipher text is not a whole number of blocks; callers then keep
// the data as they are.
std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view data);

// Pads and enciphers; the result is IV + cipher text. Empty when the key is not 16 bytes.
std::string AesCbcEncrypt(std::string_view key, std::string_view data, const Aes128::Block& iv);
// The same with a fresh random IV.
std::string AesCbcEncrypt(std::string_view key, std::string_view data);

}  // namespace veltrane::pdf
