/*
 * Implements the AES block cipher with shared lookup tables, plus CBC wrappers in PDF's layout.
 * Tables are built once, on the first GetTables call, and every Aes object reads them. The
 * constructor expands the key into encrypt_ and derives decrypt_ from it, so both block functions
 * need nothing more. The CBC helpers chain blocks through an IV. The public functions check key
 * length, then add or strip the IV prefix and the padding.
 */
#include "pdf/core/aes.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>

namespace veltrane::pdf {
namespace {

// Multiplies by x in GF(2^8): shift left, and when the top bit falls out, reduce by 0x1b. For
// example 0x80 gives 0x00 ^ 0x1b = 0x1b.
constexpr uint8_t Times2(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

// Shift-and-add: for each set bit of b, the matching doubling of a is XORed in. So 3 * a = a ^
// Times2(a).
constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = Times2(a);
    b >>= 1;
  }
  return r;
}

// Rotates right by one byte; te[t] and td[t] are their [0] tables rotated t bytes.
constexpr uint32_t Rotr8(uint32_t x) { return (x >> 8) | (x << 24); }

// The S-box from its definition (multiplicative inverse in GF(2^8), then the affine map), and
// the round tables that fold SubBytes, ShiftRows and MixColumns into four look-ups per column.
struct Tables {
  uint8_t sbox[256];
  // The inverse S-box: inverse[sbox[x]] == x.
  uint8_t inverse[256];
  // te[0][x] packs 2s, s, s, 3s with s = sbox[x]: SubBytes and one MixColumns column for one input
  // byte.
  uint32_t te[4][256];
  // td[0][x] packs 14i, 9i, 13i, 11i with i = inverse[x]: InvSubBytes and one InvMixColumns
  // column.
  uint32_t td[4][256];
  Tables() : sbox{}, inverse{}, te{}, td{} {
    for (int x = 0; x < 256; ++x) {
      uint8_t inv = 0;
      // Brute-force search for the inverse. For x = 0 the loop does not run, so inv stays 0.
      for (int y = 1; y < 256 && x; ++y) {
        if (Multiply(uint8_t(x), uint8_t(y)) == 1) {
          inv = uint8_t(y);
          break;
        }
      }
      uint8_t s = inv;
      // The affine map XORs inv with its left rotations by 1 to 4 bits, then with 0x63. So x = 0
      // gives sbox[0] = 0x63.
      for (int r = 1; r < 5; ++r) s ^= uint8_t((inv << r) | (inv >> (8 - r)));
      s ^= 0x63;
      sbox[x] = s;
      inverse[s] = uint8_t(x);
    }
    for (int x = 0; x < 256; ++x) {
      const uint8_t s = sbox[x], i = inverse[x];
      uint32_t e = uint32_t(Multiply(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | Multiply(s, 3);
      uint32_t d = uint32_t(Multiply(i, 14)) << 24 | uint32_t(Multiply(i, 9)) << 16 |
                   uint32_t(Multiply(i, 13)) << 8 | Multiply(i, 11);
      for (int t = 0; t < 4; ++t) {
        te[t][x] = e;
        td[t][x] = d;
        e = Rotr8(e);
        d = Rotr8(d);
      }
    }
  }
};

const Tables& GetTables() {
  // Built once, on first use; initialising a function-local static is thread-safe in C++11 and
  // later.
  static const Tables tables;
  return tables;
}

// Words are big-endian: bytes 01 02 03 04 load as 0x01020304.
uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Store(uint32_t w, uint8_t* p) {
  p[0] = uint8_t(w >> 24);
  p[1] = uint8_t(w >> 16);
  p[2] = uint8_t(w >> 8);
  p[3] = uint8_t(w);
}

uint32_t SubWord(const Tables& t, uint32_t w) {
  return uint32_t(t.sbox[w >> 24]) << 24 | uint32_t(t.sbox[(w >> 16) & 0xff]) << 16 |
         uint32_t(t.sbox[(w >> 8) & 0xff]) << 8 | t.sbox[w & 0xff];
}

}  // namespace

Aes::Aes(const uint8_t* key, size_t keyBytes) {
  const Tables& t = GetTables();
  // A 32-byte key gives 8 key words and 14 rounds, hence 60 round-key words, which fills encrypt_.
  // Any other length gives 4 words, 10 rounds and 44 words.
  const int nk = keyBytes == 32 ? 8 : 4;
  rounds_ = nk + 6;
  const int words = 4 * (rounds_ + 1);
  for (int i = 0; i < nk; ++i) encrypt_[i] = Load(key + 4 * i);
  uint8_t rcon = 1;
  for (int i = nk; i < words; ++i) {
    uint32_t w = encrypt_[i - 1];
    if (i % nk == 0) {
      // RotWord, then SubWord, then the round constant in the top byte. rcon runs 1, 2, 4, …,
      // 0x80, 0x1b, 0x36.
      w = SubWord(t, (w << 8) | (w >> 24)) ^ (uint32_t(rcon) << 24);
      rcon = Times2(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // AES-256 only: an extra SubWord in the middle of each 8-word group.
      w = SubWord(t, w);
    }
    encrypt_[i] = encrypt_[i - nk] ^ w;
  }
  // Equivalent inverse cipher: round keys in reverse order, the inner ones through
  // InvMixColumns (the S-box look-up cancels the inverse S-box folded into td).
  for (int r = 0; r <= rounds_; ++r) {
    for (int c = 0; c < 4; ++c) {
      uint32_t w = encrypt_[4 * (rounds_ - r) + c];
      // The first and last round keys of the inverse cipher are used unchanged.
      if (r > 0 && r < rounds_) {
        w = t.td[0][t.sbox[w >> 24]] ^ t.td[1][t.sbox[(w >> 16) & 0xff]] ^ t.td[2][t.sbox[(w >> 8) & 0xff]] ^
            t.td[3][t.sbox[w & 0xff]];
      }
      decrypt_[4 * r + c] = w;
    }
  }
}

void Aes::EncryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  const Tables& t = GetTables();
  const uint32_t* k = encrypt_;
  // Initial AddRoundKey.
  uint32_t s0 = Load(in) ^ k[0], s1 = Load(in + 4) ^ k[1], s2 = Load(in + 8) ^ k[2], s3 = Load(in + 12) ^ k[3];
  for (int r = 1; r < rounds_; ++r) {
    k += 4;
    // Row t is taken from the column t places to the right, which performs ShiftRows inside the
    // lookups.
    const uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xff] ^ t.te[2][(s2 >> 8) & 0xff] ^ t.te[3][s3 & 0xff] ^ k[0];
    const uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xff] ^ t.te[2][(s3 >> 8) & 0xff] ^ t.te[3][s0 & 0xff] ^ k[1];
    const uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xff] ^ t.te[2][(s0 >> 8) & 0xff] ^ t.te[3][s1 & 0xff] ^ k[2];
    const uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xff] ^ t.te[2][(s1 >> 8) & 0xff] ^ t.te[3][s2 & 0xff] ^ k[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  // The final round has no MixColumns, so it uses the bare S-box rather than te.
  k += 4;
  auto last = [&t](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
    return (uint32_t(t.sbox[a >> 24]) << 24 | uint32_t(t.sbox[(b >> 16) & 0xff]) << 16 |
            uint32_t(t.sbox[(c >> 8) & 0xff]) << 8 | t.sbox[d & 0xff]) ^ key;
  };
  Store(last(s0, s1, s2, s3, k[0]), out);
  Store(last(s1, s2, s3, s0, k[1]), out + 4);
  Store(last(s2, s3, s0, s1, k[2]), out + 8);
  Store(last(s3, s0, s1, s2, k[3]), out + 12);
}

void Aes::DecryptBlock(const uint8_t in[16], uint8_t out[16]) const {
  const Tables& t = GetTables();
  const uint32_t* k = decrypt_;
  uint32_t s0 = Load(in) ^ k[0], s1 = Load(in + 4) ^ k[1], s2 = Load(in + 8) ^ k[2], s3 = Load(in + 12) ^ k[3];
  for (int r = 1; r < rounds_; ++r) {
    k += 4;
    // Rows are taken from columns to the left (s3 feeds row 1 of column 0), which is InvShiftRows.
    const uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xff] ^ t.td[2][(s2 >> 8) & 0xff] ^ t.td[3][s1 & 0xff] ^ k[0];
    const uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xff] ^ t.td[2][(s3 >> 8) & 0xff] ^ t.td[3][s2 & 0xff] ^ k[1];
    const uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xff] ^ t.td[2][(s0 >> 8) & 0xff] ^ t.td[3][s3 & 0xff] ^ k[2];
    const uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xff] ^ t.td[2][(s1 >> 8) & 0xff] ^ t.td[3][s0 & 0xff] ^ k[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  k += 4;
  auto last = [&t](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
    return (uint32_t(t.inverse[a >> 24]) << 24 | uint32_t(t.inverse[(b >> 16) & 0xff]) << 16 |
            uint32_t(t.inverse[(c >> 8) & 0xff]) << 8 | t.inverse[d & 0xff]) ^ key;
  };
  // The final round applies the inverse S-box and the last decryption round key.
  Store(last(s0, s3, s2, s1, k[0]), out);
  Store(last(s1, s0, s3, s2, k[1]), out + 4);
  Store(last(s2, s1, s0, s3, k[2]), out + 8);
  Store(last(s3, s2, s1, s0, k[3]), out + 12);
}

namespace {

Aes MakeAes(std::string_view key) { return Aes(reinterpret_cast<const uint8_t*>(key.data()), key.size()); }

void CbcEncryptInPlace(const Aes& aes, uint8_t* data, size_t size, const uint8_t iv[16]) {
  const uint8_t* previous = iv;
  for (size_t pos = 0; pos < size; pos += 16) {
    // Each plain block is XORed with the previous cipher block, or with the IV for the first one.
    // size is a multiple of 16 at every call site.
    for (int i = 0; i < 16; ++i) data[pos + i] ^= previous[i];
    aes.EncryptBlock(data + pos, data + pos);
    previous = data + pos;
  }
}

void CbcDecrypt(const Aes& aes, const uint8_t* in, size_t size, const uint8_t iv[16], uint8_t* out) {
  const uint8_t* previous = iv;
  for (size_t pos = 0; pos < size; pos += 16) {
    uint8_t block[16];
    // The block is deciphered into a temporary, then XORed with the previous cipher block, which
    // is read from the input.
    aes.DecryptBlock(in + pos, block);
    for (int i = 0; i < 16; ++i) out[pos + i] = block[i] ^ previous[i];
    previous = in + pos;
  }
}

}  // namespace

std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view data) {
  // The smallest accepted input is 32 bytes: IV plus one block, giving up to 16 bytes of plain
  // text.
  if (!AesKeyLength(key.size()) || data.size() <= 16 || data.size() % 16 != 0) return std::nullopt;
  auto* in = reinterpret_cast<const uint8_t*>(data.data());
  std::string out(data.size() - 16, '\0');
  CbcDecrypt(MakeAes(key), in + 16, out.size(), in, reinterpret_cast<uint8_t*>(out.data()));
  // A damaged pad byte larger than the data must not run past its start.
  size_t pad = uint8_t(out.back());
  // Pad bytes other than the last are not compared. A last byte of 0x05 over 32 deciphered bytes
  // leaves 27 bytes.
  out.resize(out.size() - std::min(pad, out.size()));
  return out;
}

std::string AesCbcEncrypt(std::string_view key, std::string_view data, const Aes::Block& iv) {
  if (!AesKeyLength(key.size())) return {};
  // The pad length is always 1 to 16: 5 bytes get 11 bytes of 0x0B, and 32 bytes get a whole block
  // of 0x10.
  size_t pad = 16 - data.size() % 16;
  // IV, data and pad: 5 bytes of data give 32 bytes of output.
  std::string out(16 + data.size() + pad, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(o, iv.data(), 16);
  std::memcpy(o + 16, data.data(), data.size());
  std::memset(o + 16 + data.size(), int(pad), pad);
  // Encrypts everything after the IV, chaining from the IV copy at the front of the output.
  CbcEncryptInPlace(MakeAes(key), o + 16, out.size() - 16, o);
  return out;
}

std::string AesCbcEncrypt(std::string_view key, std::string_view data) {
  // IVs need to be unpredictable, not secret: a generator seeded once from the entropy source
  // spares opening that source for every string of a large document. Keys and salts never
  // come from it (its state can be rebuilt from enough IVs).
  static std::mutex mutex;
  // Seeded once, from eight entropy-source words mixed through seed_seq.
  static std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  Aes::Block iv;
  {
    // The generator is shared by all threads, so each pair of draws is taken under the lock.
    std::lock_guard lock(mutex);
    const uint64_t a = generator(), b = generator();
    for (int k = 0; k < 8; ++k) {
      // Two 64-bit draws fill the 16 IV bytes, low byte first: a gives bytes 0 to 7 and b gives
      // bytes 8 to 15.
      iv[size_t(k)] = uint8_t(a >> (8 * k));
      iv[size_t(k + 8)] = uint8_t(b >> (8 * k));
    }
  }
  return AesCbcEncrypt(key, data, iv);
}

std::string AesCbcBlocks(std::string_view key, const Aes::Block& iv, std::string_view data, bool encrypt) {
  // No padding is added, so the caller must pass whole blocks; an empty input gives an empty
  // result.
  if (!AesKeyLength(key.size()) || data.size() % 16 != 0) return {};
  std::string out(data);
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  if (encrypt) {
    CbcEncryptInPlace(MakeAes(key), o, out.size(), iv.data());
  } else {
    // Deciphers from data rather than out, so chaining sees the original cipher blocks.
    CbcDecrypt(MakeAes(key), reinterpret_cast<const uint8_t*>(data.data()), data.size(), iv.data(), o);
  }
  return out;
}

std::string RandomBytes(size_t count) {
  std::random_device device;  // the system's entropy source
  std::string out(count, '\0');
  // Each draw supplies four bytes. A count of 6 takes two draws and drops the last two bytes of
  // the second.
  for (size_t i = 0; i < count; i += 4) {
    const uint32_t r = device();
    for (size_t k = 0; k < 4 && i + k < count; ++k) out[i + k] = char(uint8_t(r >> (8 * k)));
  }
  return out;
}

}  // namespace veltrane::pdf
