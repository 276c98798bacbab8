#pragma once
// MD5 message digest (RFC 1321). Used for the standard security handler's keys and for
// the engine's generated names and document IDs.
//
//   Md5 md5;
//   md5.Update(password);
//   md5.Update(id);
//   Md5::Digest d = md5.Final();

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  void Update(const void* data, size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Finishes the digest; the object must not be updated afterwards.
  Digest Final();

 private:
  void Transform(const uint8_t block[64]);

  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes hashed so far
  uint8_t buffer_[64];
};

Md5::Digest Md5Digest(std::string_view bytes);
// The digest as a 16-byte string.
std::string Md5Bytes(std::string_view bytes);
// Lower-case hexadecimal text of a digest.
std::string Md5Hex(std::string_view bytes);

}  // namespace veltrane::pdf
