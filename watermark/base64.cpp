/*
 * Encodes bytes as standard padded Base64 and decodes it back, skipping white space. A decode
 * table built at compile time from the alphabet maps each character to its 6-bit value.
 */
#include "watermark/base64.h"

#include <array>
#include <cstdint>

namespace veltrane::watermark {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable() {
  std::array<int8_t, 256> table{};
  // Every byte starts as -1, so any character outside the alphabet fails the lookup in
  // DecodeBase64.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = DecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Whole 3-byte groups become 4 characters each; one or two leftover bytes are handled after the
  // loop.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // One leftover byte gives two characters and "==", two give three characters and "=". Example:
    // "P" (0x50) encodes as "UA==".
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int filled = 0;    // sextets in the current group
  bool ended = false;  // padding seen: only padding and white space may follow
  for (const char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      // Padding may only follow at least two sextets of a group. Once padding is seen, any later
      // alphabet character fails.
      if (filled < 2) return std::nullopt;
      ended = true;
      continue;
    }
    const int8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v < 0 || ended) return std::nullopt;
    group = group << 6 | static_cast<uint32_t>(v);
    if (++filled == 4) {
      out += static_cast<char>(group >> 16 & 0xFF);
      out += static_cast<char>(group >> 8 & 0xFF);
      out += static_cast<char>(group & 0xFF);
      group = 0;
      filled = 0;
    }
  }
  if (filled == 1) return std::nullopt;
  // A trailing partial group of two sextets (12 bits) holds one byte, and three (18 bits) hold
  // two; the low leftover bits are dropped. A single sextet cannot make a byte.
  if (filled == 2) out += static_cast<char>(group >> 4 & 0xFF);
  if (filled == 3) {
    out += static_cast<char>(group >> 10 & 0xFF);
    out += static_cast<char>(group >> 2 & 0xFF);
  }
  return out;
}

}  // namespace veltrane::watermark
