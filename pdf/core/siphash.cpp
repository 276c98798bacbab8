/*
 * Computes SipHash over a byte string with a 128-bit key, in little-endian 8-byte words.
 * ProcessKeyedHash uses one key drawn once per process.
 */
#include "pdf/core/siphash.h"

#include <bit>
#include <chrono>
#include <random>

namespace veltrane::pdf {

namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    // One SipRound: add, rotate and xor across the four state words.
    v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
    v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
  }

  void Absorb(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int i = 0; i < rounds; ++i) Round();
    v0 ^= m;
  }
};

std::uint64_t LoadLittleEndian(const char* p, std::size_t n) {
  std::uint64_t m = 0;
  // Byte i goes to bits 8i to 8i+7; n of 0 gives 0.
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return m;
}

SipHashKey RandomKey() {
  SipHashKey key;
  try {
    std::random_device device;
    // Two 32-bit draws fill each 64-bit half of the key.
    key.k0 = (std::uint64_t{device()} << 32) ^ device();
    key.k1 = (std::uint64_t{device()} << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock still keeps the key from being known in advance.
    key.k0 = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    key.k1 = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }
  return key;
}

}  // namespace

std::uint64_t SipHash(const SipHashKey& key, std::string_view bytes, int c, int d) {
  // The key is xored into SipHash's fixed initial constants.
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
             key.k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.Absorb(LoadLittleEndian(bytes.data() + i, 8), c);
  const std::uint64_t last =
      (std::uint64_t{bytes.size() & 0xFF} << 56) | LoadLittleEndian(bytes.data() + whole, bytes.size() - whole);
  s.Absorb(last, c);
  // Marks the start of finalization.
  s.v2 ^= 0xFF;
  for (int i = 0; i < d; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t ProcessKeyedHash(std::string_view bytes) {
  // The key is made once, on first use, and shared by every later call.
  static const SipHashKey key = RandomKey();
  return SipHash(key, bytes, 1, 3);
}

}  // namespace veltrane::pdf
