/*
 * Folds letter case in UTF-8 for comparisons and trims blanks. FoldCase decodes two-byte sequences
 * to code points, lowers them with the fixed ranges in FoldCodePoint and encodes them again,
 * passing other bytes through. SameTextIgnoringCase compares the two folded strings.
 */
#include "settings/text_compare.h"

#include <cstdint>

#include "platform/code_page.h"

namespace veltrane::settings {

namespace {

uint32_t FoldCodePoint(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  // In these Latin Extended-A runs capitals are even and small letters odd, so setting bit 0
  // lowers the case.
  if (c >= 0x100 && c <= 0x137 && c != 0x130) return c | 1;
  // Here the pairs are shifted: capitals are odd, so they move up by one.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // Checked after the 0x410 block; 0x400..0x40F map 80 up to 0x450..0x45F.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}


}  // namespace

std::string FoldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Two-byte sequences cover every letter folded here; everything else passes unchanged.
    if ((b & 0xE0) == 0xC0 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      const uint32_t cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      // A two-byte form of a value below 0x80 is not folded; its bytes are copied one by one
      // below.
      if (cp >= 0x80) {
        platform::AppendUtf8(out, FoldCodePoint(cp));
        i += 2;
        continue;
      }
    }
    // ASCII is folded, and other non-ASCII bytes, including lone ones, pass unchanged.
    out += static_cast<char>(b < 0x80 ? FoldCodePoint(b) : b);
    ++i;
  }
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

std::string TrimText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace veltrane::settings
