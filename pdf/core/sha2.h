#pragma once
// SHA-256, SHA-384 and SHA-512 (FIPS 180-4), for the AES-256 security handler's password hash.
//
//   std::string d = Sha256Bytes(password + salt);   // 32 bytes
//   Sha512 h(/*as384=*/true);  h.Update(a);  h.Update(b);  std::string d = h.Final();   // 48 bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The 32-byte digest; the object must not be updated afterwards.
  std::string Final();

 private:
  void Transform(const uint8_t block[64]);
  uint32_t state_[8];
  uint64_t length_ = 0;  // bytes hashed so far
  uint8_t buffer_[64];
};

// SHA-512, or SHA-384 (other initial values, digest cut to 48 bytes).
class Sha512 {
 public:
  explicit Sha512(bool as384 = false);
  void Update(const void* data, size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The 64-byte (SHA-384: 48-byte) digest; the object must not be updated afterwards.
  std::string Final();

 private:
  void Transform(const uint8_t block[128]);
  uint64_t state_[8];
  uint64_t length_ = 0;
  uint8_t buffer_[128];
  bool as384_;
};

std::string Sha256Bytes(std::string_view bytes);
std::string Sha384Bytes(std::string_view bytes);
std::string Sha512Bytes(std::string_view bytes);

}  // namespace veltrane::pdf
