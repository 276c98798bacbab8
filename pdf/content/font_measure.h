#pragma once
// What drawing and measuring text needs of a font: its resource name, the advance widths of its
// codes, its bounding box and its kerning pairs. All in thousandths of an em.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrane::pdf {

struct FontMeasure {
  std::string resource_name;  // "QQAPF" + 8 hex digits
  int first_code = 0, last_code = -1;
  std::vector<int> widths;  // for first_code..last_code
  int ascent = 0, descent = 0;
  struct { int left = 0, top = 0, right = 0, bottom = 0; } bbox;
  // first code * 65536 + second code -> adjustment with its sign inverted, as TJ wants it.
  std::unordered_map<uint32_t, int> kerning;

  int Width(int code) const {
    return code < first_code || code > last_code ? 0 : widths[static_cast<size_t>(code - first_code)];
  }
  // Drops every byte the font cannot show (outside its range or without width).
  std::string KeepShowable(std::string_view codes) const {
    std::string out;
    out.reserve(codes.size());
    for (unsigned char c : codes)
      if (Width(c) > 0) out += static_cast<char>(c);
    return out;
  }
};

}  // namespace veltrane::pdf
