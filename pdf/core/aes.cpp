#include "pdf/core/aes.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace veltrane::pdf {
namespace {

constexpr uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = Times2(a);
    b >>= 1;
  }
  return r;
}

// S-box from its definition: the multiplicative inverse in GF(2^8) followed by the affine map.
struct Tables {
  uint8_t sbox[256];
  uint8_t inverse[256];
  Tables() : sbox{}, inverse{} {
    for (int x = 0; x < 256; ++x) {
      uint8_t inv = 0;
      for (int y = 1; y < 256 && x; ++y) {
        if (Multiply(uint8_t(x), uint8_t(y)) == 1) {
          inv = uint8_t(y);
          break;
        }
      }
      uint8_t s = inv;
      for (int r = 1; r < 5; ++r) s ^= uint8_t((inv << r) | (inv >> (8 - r)));
      s ^= 0x63;
      sbox[x] = s;
      inverse[s] = uint8_t(x);
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

void SubShift(uint8_t s[16], const uint8_t box[256], bool inverse) {
  uint8_t t[16];
  // Column-major state: byte r + 4c is row r, column c; row r rotates by r columns.
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
      t[r + 4 * c] = box[s[r + 4 * from]];
    }
  }
  std::memcpy(s, t, 16);
}

void AddKey(uint8_t s[16], const uint8_t k[16]) {
  for (int i = 0; i < 16; ++i) s[i] ^= k[i];
}

void MixColumns(uint8_t s[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* col = s + 4 * c;
    uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    uint8_t all = a0 ^ a1 ^ a2 ^ a3;
    col[0] ^= all ^ Times2(a0 ^ a1);
    col[1] ^= all ^ Times2(a1 ^ a2);
    col[2] ^= all ^ Times2(a2 ^ a3);
    col[3] ^= all ^ Times2(a3 ^ a0);
  }
}

void InverseMixColumns(uint8_t s[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* col = s + 4 * c;
    uint8_t a[4] = {col[0], col[1], col[2], col[3]};
    for (int r = 0; r < 4; ++r) {
      col[r] = Multiply(a[r], 14) ^ Multiply(a[(r + 1) % 4], 11) ^ Multiply(a[(r + 2) % 4], 13) ^
               Multiply(a[(r + 3) % 4], 9);
    }
  }
}

}  // namespace

Aes128::Aes128(const uint8_t key[16]) {
  const auto& t = GetTables();
  std::memcpy(round_keys_[0], key, 16);
  uint8_t rcon = 1;
  for (int round = 1; round <= 10; ++round) {
    const uint8_t* prev = round_keys_[round - 1];
    uint8_t* next = round_keys_[round];
    uint8_t w[4] = {uint8_t(t.sbox[prev[13]] ^ rcon), t.sbox[prev[14]], t.sbox[prev[15]],
                    t.sbox[prev[12]]};
    for (int i = 0; i < 16; ++i) {
      next[i] = prev[i] ^ (i < 4 ? w[i] : next[i - 4]);
    }
    rcon = Times2(rcon);
  }
}

void Aes128::EncryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  const auto& t = GetTables();
  uint8_t s[16];
  std::memcpy(s, in, 16);
  AddKey(s, round_keys_[0]);
  for (int round = 1; round <= 10; ++round) {
    SubShift(s, t.sbox, false);
    if (round < 10) MixColumns(s);
    AddKey(s, round_keys_[round]);
  }
  std::memcpy(out, s, 16);
}

void Aes128::DecryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  const auto& t = GetTables();
  uint8_t s[16];
  std::memcpy(s, in, 16);
  AddKey(s, round_keys_[10]);
  for (int round = 9; round >= 0; --round) {
    SubShift(s, t.inverse, true);
    AddKey(s, round_keys_[round]);
    if (round > 0) InverseMixColumns(s);
  }
  std::memcpy(out, s, 16);
}

std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view data) {
  if (key.size() != 16 || data.size() <= 16 || data.size() % 16 != 0) return std::nullopt;
  Aes128 aes(reinterpret_cast<const uint8_t*>(key.data()));
  auto* in = reinterpret_cast<const uint8_t*>(data.data());
  std::string out(data.size() - 16, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  for (size_t pos = 16; pos < data.size(); pos += 16) {
    uint8_t block[16];
    aes.DecryptBlock(in + pos, block);
    for (int i = 0; i < 16; ++i) o[pos - 16 + i] = block[i] ^ in[pos - 16 + i];
  }
  // A damaged pad byte larger than the data must not run past its start.
  size_t pad = uint8_t(out.back());
  out.resize(out.size() - std::min(pad, out.size()));
  return out;
}

std::string AesCbcEncrypt(std::string_view key, std::string_view data, const Aes128::Block& iv) {
  if (key.size() != 16) return {};
  Aes128 aes(reinterpret_cast<const uint8_t*>(key.data()));
  size_t pad = 16 - data.size() % 16;
  std::string out(16 + data.size() + pad, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(o, iv.data(), 16);
  std::memcpy(o + 16, data.data(), data.size());
  std::memset(o + 16 + data.size(), int(pad), pad);
  for (size_t pos = 16; pos < out.size(); pos += 16) {
    for (int i = 0; i < 16; ++i) o[pos + i] ^= o[pos - 16 + i];
    aes.EncryptBlock(o + pos, o + pos);
  }
  return out;
}

std::string AesCbcEncrypt(std::string_view key, std::string_view data) {
  std::random_device random;  // reads the system's entropy source
  Aes128::Block iv;
  for (size_t i = 0; i < iv.size(); i += 4) {
    uint32_t r = random();
    for (size_t k = 0; k < 4; ++k) iv[i + k] = uint8_t(r >> (8 * k));
  }
  return AesCbcEncrypt(key, data, iv);
}

}  // namespace veltrane::pdf
