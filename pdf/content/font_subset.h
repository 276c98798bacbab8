#pragma once
// The glyphs of a subset font: each requested character's outline from an installed font as a
// Type 3 glyph procedure, the codes they get, and the Differences and ToUnicode texts.
//
//   auto plan = PlanSubset(font, U"Hello");
//   // glyphs H e l o with codes 72 101 108 111, names /AP0048 /AP0065 /AP006C /AP006F

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_engine.h"

namespace veltrane::pdf {

struct SubsetGlyph {
  char32_t ch = 0;
  int code = 0;
  int advance = 0;
  std::array<int, 4> bbox{1000, 1000, 0, 0};  // left bottom right top
  std::string name;       // "AP" + hexadecimal character value
  std::string procedure;  // glyph procedure content ("w 0 l b r t d1" line, then the path)
};

struct SubsetPlan {
  std::vector<SubsetGlyph> glyphs;  // in order of first appearance
  int first_code = 0, last_code = -1;
  std::vector<int> widths;  // first_code..last_code
  std::array<int, 4> bbox{0, 0, 0, 0};  // union of the glyph boxes
  std::string differences;  // contents of the Differences array, "72 /AP0048 101 /AP0065"
  int CodeOf(char32_t ch) const;  // -1 when left out
};

// At most this many distinct characters go into one subset font.
inline constexpr size_t kMaxSubsetGlyphs = 255;

// Distinct characters in order of first appearance, at most kMaxSubsetGlyphs.
std::u32string DistinctCharacters(std::u32string_view chars);
SubsetPlan PlanSubset(const platform::SystemFont& font, std::u32string_view chars);
// The glyph procedure of one outline (path written at 2 decimals).
std::string GlyphProcedure(const platform::GlyphOutline& outline, std::array<int, 4>& bbox);
// ToUnicode CMap of code -> character pairs.
std::string ToUnicodeCMap(const std::vector<std::pair<int, char32_t>>& entries);

}  // namespace veltrane::pdf
