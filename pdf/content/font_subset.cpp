/*
 * Plans a Type 3 subset font from an installed font's outlines. PlanSubset takes the distinct
 * requested characters, skips those without an outline, and gives each a free one-byte code.
 * GlyphProcedure turns each outline into glyph procedure content through TPDFPainter and reports
 * its box. The plan also collects per-code widths, the union box and the Differences text.
 * ToUnicodeCMap writes the CMap mapping the chosen codes back to their characters for text
 * extraction.
 */
#include "pdf/content/font_subset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "pdf/content/font_text_codes.h"
#include "pdf/content/painter.h"

namespace veltrane::pdf {

// Linear search over the planned glyphs.
int SubsetPlan::CodeOf(char32_t ch) const {
  for (const auto& g : glyphs)
    if (g.ch == ch) return g.code;
  return -1;
}

// Example: "Hello" gives "Helo"; scanning stops once 255 distinct characters are collected, so
// later new characters are ignored.
std::u32string DistinctCharacters(std::u32string_view chars) {
  std::u32string out;
  std::unordered_set<char32_t> seen;
  for (char32_t c : chars) {
    if (out.size() == kMaxSubsetGlyphs) break;
    if (seen.insert(c).second) out += c;
  }
  return out;
}

namespace {

// Points are rounded to whole units; only segment end points reach here, so curve control points
// never widen the box.
void Widen(std::array<int, 4>& box, const platform::OutlinePoint& p) {
  const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

// Example: 'H' gives "AP0048"; characters above U+FFFF take five or six hex digits, which still
// fit the buffer.
std::string GlyphName(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "AP%04X", static_cast<unsigned>(ch));
  return buf;
}

}  // namespace

std::string GlyphProcedure(const platform::GlyphOutline& outline, std::array<int, 4>& bbox) {
  // The inverted start lets the first points replace these values; a glyph without contours keeps
  // it unchanged.
  bbox = {1000, 1000, 0, 0};
  TPDFPainter painter;
  painter.SetDefaultPrecision(2);
  painter.Reset();
  if (!outline.contours.empty()) {
    painter.BeginPath();
    for (const auto& contour : outline.contours) {
      platform::OutlinePoint at = contour.start;
      painter.MoveTo(at.x, at.y);
      Widen(bbox, at);
      for (const auto& s : contour.segments) {
        switch (s.kind) {
          case platform::OutlineSegment::Line:
            painter.LineTo(s.to.x, s.to.y);
            break;
          // Example: from (0,0) with control (30,60) to (90,0), the cubic controls are (20,40) and
          // (50,40).
          case platform::OutlineSegment::Quadratic:
            // A quadratic piece raised to a cubic: controls two thirds of the way to its control point.
            painter.CurveTo(at.x + 2.0 / 3 * (s.c1.x - at.x), at.y + 2.0 / 3 * (s.c1.y - at.y),
                            s.to.x + 2.0 / 3 * (s.c1.x - s.to.x), s.to.y + 2.0 / 3 * (s.c1.y - s.to.y),
                            s.to.x, s.to.y);
            break;
          case platform::OutlineSegment::Cubic:
            painter.CurveTo(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
            break;
        }
        Widen(bbox, s.to);
        at = s.to;
      }
      painter.ClosePath();
    }
    // All contours are filled by one fill, so they fill as a single path.
    painter.FillPath();
  }
  // A glyph without outline keeps its inverted starting box for the font's box, but readers
  // reject an inverted box in d1: it is written empty there.
  const std::array<int, 4> written = outline.contours.empty() ? std::array<int, 4>{0, 0, 0, 0} : bbox;
  // The d1 operands are advance, 0, then left, bottom, right, top.
  std::string head = std::to_string(outline.advance) + " 0 " + std::to_string(written[0]) + " " +
                     std::to_string(written[1]) + " " + std::to_string(written[2]) + " " +
                     std::to_string(written[3]) + " d1\n";
  return head + painter.Buffer();
}

SubsetPlan PlanSubset(const platform::SystemFont& font, std::u32string_view chars) {
  SubsetPlan plan;
  bool used[256] = {};
  std::vector<int> widths(256, 0);
  std::vector<std::string> names(256);
  for (char32_t ch : DistinctCharacters(chars)) {
    auto outline = font.Outline(ch);
    if (!outline) continue;  // the font cannot show it
    int code = 255;
    // Characters up to U+00FF take their Windows-1252 code, or '?' (63) when they have none;
    // larger characters first ask for 255.
    if (ch <= 0xFF) code = ToWindows1252(ch).value_or('?');
    if (used[code]) {
      code = -1;
      // A taken code falls back to the highest free code, searching down to 1; when every code is
      // taken the character is left out. Example: a second character above U+00FF gets 254.
      for (int c = 255; c >= 1; --c)
        if (!used[c]) { code = c; break; }
      if (code < 0) continue;
    }
    SubsetGlyph g;
    g.ch = ch;
    g.code = code;
    g.advance = outline->advance;
    g.name = GlyphName(ch);
    g.procedure = GlyphProcedure(*outline, g.bbox);
    used[code] = true;
    widths[code] = g.advance;
    names[code] = g.name;
    plan.glyphs.push_back(std::move(g));
  }
  // Without glyphs the range is 0..255 with all widths 0 and the box stays zero.
  if (plan.glyphs.empty()) {
    plan.first_code = 0;
    plan.last_code = 255;
    plan.widths = widths;
    return plan;
  }
  // Sentinels that the first glyph's code replaces in the min and max below.
  plan.first_code = 256;
  plan.last_code = 0;
  bool first_box = true;
  for (const auto& g : plan.glyphs) {
    plan.first_code = std::min(plan.first_code, g.code);
    plan.last_code = std::max(plan.last_code, g.code);
    if (first_box) {
      plan.bbox = g.bbox;
      first_box = false;
    } else {
      plan.bbox = {std::min(plan.bbox[0], g.bbox[0]), std::min(plan.bbox[1], g.bbox[1]),
                   std::max(plan.bbox[2], g.bbox[2]), std::max(plan.bbox[3], g.bbox[3])};
    }
  }
  // Codes inside the range that no glyph uses keep width 0.
  plan.widths.assign(widths.begin() + plan.first_code, widths.begin() + plan.last_code + 1);
  for (int c = plan.first_code; c <= plan.last_code; ++c) {
    if (!used[c]) continue;
    if (!plan.differences.empty()) plan.differences += ' ';
    // A number is written only where a run of used codes starts, matching the array
    // CreateSubsetFont builds.
    if (c == plan.first_code || !used[c - 1]) plan.differences += std::to_string(c) + " ";
    plan.differences += "/" + names[c];
  }
  return plan;
}

std::string ToUnicodeCMap(const std::vector<std::pair<int, char32_t>>& entries) {
  std::string s =
      "%!PS-Adobe-3.0 Resource-CMap\r\n"
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "\n"
      "begincmap\n"
      "/CIDSystemInfo 3 dict dup begin\n"
      "/Registry (Adobe) def\n"
      "/Ordering () def\n"
      "/Supplement 0 def\n"
      "end def\n"
      "\n"
      "/CMapName /Adobe--000 def\n"
      "/CMapType 2 def\n"
      "\n"
      "/WMode 0 def\n"
      "\n"
      "1 begincodespacerange\n"
      "<00> <FF>\n"
      "endcodespacerange\n";
  char buf[40];
  // Entries are written in bfchar blocks of at most 50, each preceded by its count.
  for (size_t i = 0; i < entries.size(); i += 50) {
    const size_t n = std::min<size_t>(50, entries.size() - i);
    s += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      const char32_t ch = entries[k].second;
      // Example: U+1F600 gives v = 0xF600, written as <D83DDE00>.
      if (ch > 0xFFFF) {  // outside the basic plane: a UTF-16 surrogate pair
        const char32_t v = ch - 0x10000;
        std::snprintf(buf, sizeof buf, "<%02X> <%04X%04X>\n", entries[k].first,
                      static_cast<unsigned>(0xD800 + (v >> 10)), static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      } else {
        // Codes are written as two hex digits, matching the one-byte <00> <FF> code space range.
        std::snprintf(buf, sizeof buf, "<%02X> <%04X>\n", entries[k].first, static_cast<unsigned>(ch));
      }
      s += buf;
    }
    s += "endbfchar\n";
  }
  s += "\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend";
  return s;
}

}  // namespace veltrane::pdf
