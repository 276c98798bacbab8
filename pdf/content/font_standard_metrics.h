#pragma once
// Metrics of the 14 standard PDF fonts, which every viewer provides and which are never embedded.
// Numbers 0..13 in the engine's order: Courier (4 styles), Helvetica (4), Times (4), Symbol,
// ZapfDingbats. Widths are thousandths of an em; codes 24..255 in WinAnsiEncoding for the first
// 12, codes 32..254 of the built-in encoding for Symbol and ZapfDingbats.

#include <cstdint>

namespace veltrane::pdf {

struct StandardFontMetrics {
  const char* name;
  struct { int left, bottom, right, top; } bbox;
  int ascent, descent, cap_height;
  int first_code, last_code;
  const uint16_t* widths;  // last_code - first_code + 1 entries
  bool win_ansi;           // written with Encoding /WinAnsiEncoding

  int Width(int code) const {
    return code < first_code || code > last_code ? 0 : widths[code - first_code];
  }
};

inline constexpr int kStandardFontCount = 14;
extern const StandardFontMetrics kStandardFonts[kStandardFontCount];

}  // namespace veltrane::pdf
