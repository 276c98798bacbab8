/*
 * Converts between UTF-8, code points and Windows-1252 bytes. DecodeUtf8 turns text into code
 * points. ToWindows1252 maps each code point either to itself (below 0x80 and 0xA0..0xFF) or
 * through kHigh for bytes 0x80..0x9F, and Utf8ToWindows1252 chains the two. FromWindows1252 reads
 * the same table in reverse, so both directions agree for each assigned byte.
 */
#include "pdf/content/font_text_codes.h"

#include "platform/code_page.h"

namespace veltrane::pdf {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = text[i];
    // The lead byte's high bits give the number of continuation bytes. For 0xC3, b >> 5 is 6, so
    // one byte follows; a stray continuation byte, or 0xF8 and above, gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t ch = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = text[i + k];
      if ((c & 0xC0) != 0x80) { ok = false; break; }
      ch = (ch << 6) | (c & 0x3F);
    }
    // These are the smallest code points each length may encode, so an overlong form such as C0 80
    // (which decodes to 0, below 0x80) is refused.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || ch < kMin[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
      // Only the lead byte is consumed, so the following bytes are examined again and each stray
      // one yields its own U+FFFD.
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += ch;
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) platform::AppendUtf8(out, c);
  return out;
}

std::optional<unsigned char> ToWindows1252(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

char32_t FromWindows1252(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return kHigh[byte - 0x80] ? kHigh[byte - 0x80] : U'\uFFFD';
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  // U+FFFD from malformed input has no byte either, so it is dropped too.
  for (char32_t c : DecodeUtf8(text))
    if (auto b = ToWindows1252(c)) out += static_cast<char>(*b);
  return out;
}

}  // namespace veltrane::pdf
