/*
 * Converts between PDFDocEncoding bytes and Unicode. Bytes outside 18..1F and 80..AD mean the code
 * point of the same value, and the two tables cover the rest. Encoding reads UTF-8 one code point
 * at a time with NextCodePoint and maps each through ByteOf, which searches the same tables in
 * reverse; the whole string fails on the first malformed sequence or unmappable character.
 */
#include "pdf/core/pdf_doc_encoding.h"

#include <array>

namespace veltrane::pdf {
namespace {

// Bytes 18..1F: spacing accents.
constexpr std::array<char16_t, 8> kAccents = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                              0x02DD, 0x02DB, 0x02DA, 0x02DC};

// Bytes 80..AD, where the encoding leaves Latin-1.
constexpr std::array<char16_t, 0x2E> kHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC,
    0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
    0x00AC, 0xFFFD};

// The byte of a character, or -1 when it has none.
int ByteOf(char32_t c) {
  // Tab, line feed, carriage return, printable ASCII and AE..FF have the same value in both; other
  // C0 controls and 7F fall through and end as -1.
  if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || (c >= 0xAE && c <= 0xFF))
    return static_cast<int>(c);
  // U+FFFD fills the unused 9F and AD in the table, so it must be refused here rather than found
  // there and mapped back to 9F.
  if (c == 0xFFFD) return -1;
  for (size_t i = 0; i < kAccents.size(); ++i)
    if (kAccents[i] == c) return static_cast<int>(0x18 + i);
  // Linear search; e.g. U+2022 at index 0 gives 0x80, and U+00A1 at index 0x21 gives A1 again.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 sequence at `pos`, advancing it; false for a malformed one.
bool NextCodePoint(std::string_view s, size_t& pos, char32_t& out) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(pos);
  // Length from the lead byte: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation byte
  // or F8..FF as lead gives 0.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > s.size()) return false;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((b(pos + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (b(pos + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past U+10FFFF and surrogates; pos moves only on success.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  pos += length;
  out = c;
  return true;
}

}  // namespace

char32_t PdfDocEncodingCodePoint(unsigned char byte) {
  if (byte >= 0x18 && byte <= 0x1F) return kAccents[byte - 0x18];
  if (byte >= 0x80 && byte <= 0xAD) return kHigh[byte - 0x80];
  return byte;
}

std::optional<std::string> Utf8ToPdfDocEncoding(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, pos, c)) return std::nullopt;
    const int byte = ByteOf(c);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace veltrane::pdf
