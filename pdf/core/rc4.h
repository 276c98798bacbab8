#pragma once
// RC4 stream cipher. The same operation enciphers and deciphers.
//
//   Rc4 rc4(key);
//   rc4.Process(data.data(), data.size());   // in place

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::pdf {

class Rc4 {
 public:
  // An empty key is treated as a single zero byte so that the schedule stays defined.
  explicit Rc4(std::string_view key);
  void Process(void* data, size_t size);

 private:
  uint8_t s_[256];
  uint8_t i_ = 0, j_ = 0;
};

std::string Rc4Crypt(std::string_view key, std::string_view data);
// Enciphers in place.
void Rc4CryptInPlace(std::string_view key, std::string& data);

}  // namespace veltrane::pdf
