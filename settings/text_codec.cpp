/*
 * Encodes and decodes text with a 64-character alphabet and a per-block permutation, taken from
 * the local machine registry when valid and from the built-in tables otherwise. EncodeText packs
 * bytes into 6-bit symbols, pads to a multiple of 64 with '$' and random alphabet characters, then
 * permutes each block. TryDecodeText undoes the permutation, maps symbols back to bits and stops
 * at '$'. The overloads without tables call CurrentCodecTables on every call.
 */
#include "settings/text_codec.h"

#include <random>
#include <sstream>

#include "platform/registry.h"

namespace veltrane::settings {

namespace {

// Checks what the codec relies on: 64 distinct characters without '$', so '$' can mark the end,
// and 64 entries in 1..64 with none repeated.
bool Valid(const CodecTables& t) {
  if (t.alphabet.size() != 64 || t.alphabet.find('$') != std::string::npos) return false;
  bool seen_char[256] = {};
  for (unsigned char c : t.alphabet) {
    if (seen_char[c]) return false;
    seen_char[c] = true;
  }
  bool seen_pos[65] = {};
  for (int p : t.permutation) {
    if (p < 1 || p > 64 || seen_pos[p]) return false;
    seen_pos[p] = true;
  }
  return true;
}

}  // namespace

const CodecTables& BuiltInCodecTables() {
  static const CodecTables tables{
      "F2YP7fL9TmwjnoOKJMzbQcvZpqXi5urV_asIERCgy3GtAD01UN-BH6dxle8h4SWk",
      {4,  60, 19, 46, 59, 1,  57, 48, 26, 64, 14, 12, 20, 2,  42, 36, 56, 50, 21, 10, 58, 54,
       22, 8,  29, 43, 33, 47, 15, 18, 49, 7,  6,  5,  23, 32, 41, 31, 55, 39, 24, 40, 37, 34,
       25, 45, 61, 16, 38, 44, 27, 30, 17, 3,  53, 63, 62, 35, 9,  13, 51, 52, 28, 11}};
  return tables;
}

CodecTables CurrentCodecTables() {
  platform::Registry reg(platform::Hive::LocalMachine);
  // A missing key gives the built-in tables; if only one value is present, the built-in table
  // fills in the other.
  if (!reg.OpenKeyReadOnly(kCodecKey)) return BuiltInCodecTables();
  CodecTables t = BuiltInCodecTables();
  if (auto a = reg.ReadString("Alphabet")) t.alphabet = *a;
  if (auto p = reg.ReadString("Permutation")) {
    std::istringstream in(*p);
    std::string item;
    size_t i = 0;
    while (std::getline(in, item, ',') && i < 64) t.permutation[i++] = std::atoi(item.c_str());
    if (i != 64) return BuiltInCodecTables();
  }
  return Valid(t) ? t : BuiltInCodecTables();
}

std::string EncodeText(const std::string& plain, const CodecTables& t) {
  std::string chars;
  uint32_t bits = 0;
  int count = 0;
  // After each byte, every full 6-bit group is emitted, so at most 5 pending bits remain and only
  // the low bits of the buffer matter.
  for (unsigned char byte : plain) {
    bits = (bits << 8) | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      chars += t.alphabet[(bits >> count) & 0x3F];
    }
  }
  // Leftover bits are padded on the right with zeros: 1 byte gives 2 symbols, 2 bytes give 3, 3
  // bytes give exactly 4.
  if (count > 0) chars += t.alphabet[(bits << (6 - count)) & 0x3F];
  // A length already a multiple of 64 gets no '$', so empty input gives empty output and 48 bytes
  // give exactly 64 symbols. Otherwise 2 symbols get '$' and 63 - 2 = 61 filler characters.
  if (chars.size() % 64 != 0) {
    // One generator per thread, seeded once; the filler is discarded on decoding because reading
    // stops at '$'.
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 63);
    const size_t filler = 63 - chars.size() % 64;
    chars += '$';
    for (size_t i = 0; i < filler; ++i) chars += t.alphabet[pick(rng)];
  }
  std::string out(chars.size(), ' ');
  for (size_t block = 0; block < chars.size(); block += 64)
    for (size_t i = 0; i < 64; ++i) out[block + i] = chars[block + t.permutation[i] - 1];
  return out;
}

std::optional<std::string> TryDecodeText(const std::string& stored, const CodecTables& t) {
  // Undo the permutation for every whole block; a stored text of another length is not ours.
  if (stored.size() % 64 != 0) return std::nullopt;
  std::string chars(stored.size(), ' ');
  for (size_t block = 0; block < stored.size(); block += 64)
    for (size_t i = 0; i < 64; ++i) chars[block + t.permutation[i] - 1] = stored[block + i];
  int index_of[256];
  std::fill(std::begin(index_of), std::end(index_of), -1);
  // Every other byte keeps -1, marking characters outside the alphabet.
  for (int i = 0; i < 64; ++i) index_of[static_cast<unsigned char>(t.alphabet[i])] = i;
  std::string plain;
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : chars) {
    const int v = index_of[c];
    if (v < 0) {
      if (c != '$') return std::nullopt;  // only the padding mark ends the text early
      break;
    }
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    // Each 8 collected bits give one byte; the 2 or 4 zero pad bits at the end never reach 8 and
    // are dropped.
    if (count >= 8) {
      count -= 8;
      plain += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return plain;
}

// A rejected text becomes empty here, so a damaged value and an empty one cannot be told apart.
std::string DecodeText(const std::string& stored, const CodecTables& t) {
  return TryDecodeText(stored, t).value_or(std::string());
}

// Each call reads the registry again through CurrentCodecTables.
std::string EncodeText(const std::string& plain) { return EncodeText(plain, CurrentCodecTables()); }
std::string DecodeText(const std::string& stored) { return DecodeText(stored, CurrentCodecTables()); }
std::optional<std::string> TryDecodeText(const std::string& stored) {
  return TryDecodeText(stored, CurrentCodecTables());
}

}  // namespace veltrane::settings
