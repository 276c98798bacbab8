#pragma once
// AES-128 and AES-256 (FIPS-197) and the CBC mode used by PDF's AESV2 and AESV3 crypt filters:
// the 16-byte initialisation vector is stored in front of the data, and the plain text is padded
// with k bytes of value k (1 <= k <= 16).
//
//   std::string sealed = AesCbcEncrypt(key, text);          // key of 16 or 32 bytes
//   std::optional<std::string> plain = AesCbcDecrypt(key, sealed);

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class Aes {
 public:
  using Block = std::array<uint8_t, 16>;
  // `keyBytes` is 16 (AES-128) or 32 (AES-256); any other length gives AES-128 over the first
  // 16 bytes, so callers check the length first.
  Aes(const uint8_t* key, size_t keyBytes);
  void EncryptBlock(const uint8_t in[16], uint8_t out[16]) const;
  void DecryptBlock(const uint8_t in[16], uint8_t out[16]) const;

 private:
  int rounds_;
  uint32_t encrypt_[60];  // round keys, big-endian words
  uint32_t decrypt_[60];  // the same for the equivalent inverse cipher
};

// True for the key lengths AES takes here (16 and 32 bytes).
inline bool AesKeyLength(size_t bytes) { return bytes == 16 || bytes == 32; }

// Deciphers IV + cipher text. Returns nothing when the key length is not one of AES's, the data
// hold no more than the IV, or the cipher text is not a whole number of blocks; callers then
// keep the data as they are.
std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view data);

// Pads and enciphers; the result is IV + cipher text. Empty when the key length is wrong.
std::string AesCbcEncrypt(std::string_view key, std::string_view data, const Aes::Block& iv);
// The same with a fresh random IV.
std::string AesCbcEncrypt(std::string_view key, std::string_view data);

// CBC over whole blocks without padding and without the IV in the output (the key computations
// of the AES-256 handler; with a zero IV over one block it is plain ECB). Empty when the key
// length is wrong or the data are not whole blocks.
std::string AesCbcBlocks(std::string_view key, const Aes::Block& iv, std::string_view data, bool encrypt);

// `count` bytes from the system's entropy source (salts and file keys).
std::string RandomBytes(size_t count);

}  // namespace veltrane::pdf
