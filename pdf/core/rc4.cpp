/*
 * Implements the RC4 key schedule and keystream. The permutation and both indices persist in the
 * object, so consecutive Process calls continue one keystream, while the free functions start a
 * fresh one on each call.
 */
#include "pdf/core/rc4.h"

#include <utility>

namespace veltrane::pdf {

Rc4::Rc4(std::string_view key) {
  static const char kZero = 0;
  // A single zero byte stands in for an empty key, which would otherwise divide by zero in k %
  // key.size().
  if (key.empty()) key = std::string_view(&kZero, 1);
  for (int k = 0; k < 256; ++k) s_[k] = uint8_t(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = uint8_t(j + s_[k] + uint8_t(key[k % key.size()]));
    std::swap(s_[k], s_[j]);
  }
}

void Rc4::Process(void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  uint8_t i = i_, j = j_;
  for (size_t n = 0; n < size; ++n) {
    i = uint8_t(i + 1);
    uint8_t si = s_[i];
    j = uint8_t(j + si);
    uint8_t sj = s_[j];
    s_[i] = sj;
    s_[j] = si;
    p[n] ^= s_[uint8_t(si + sj)];
  }
  i_ = i;
  j_ = j;
}

std::string Rc4Crypt(std::string_view key, std::string_view data) {
  std::string out(data);
  Rc4CryptInPlace(key, out);
  return out;
}

void Rc4CryptInPlace(std::string_view key, std::string& data) {
  Rc4 rc4(key);
  rc4.Process(data.data(), data.size());
}

}  // namespace veltrane::pdf
