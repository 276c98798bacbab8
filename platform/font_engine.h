#pragma once
// The system font engine: installed fonts found through fontconfig and read through FreeType.
//
//   auto font = SystemFont::Open({"Tahoma", FontStyle::Bold});   // closest installed family
//   if (font) {
//     int w = font->AdvanceWidth(U'A');          // thousandths of an em
//     auto outline = font->Outline(U'A');        // contours at 1000 units per em
//   }
//
// Every measure is scaled so that one em is 1000 units, whatever the font's own grid.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

enum class FontStyle { Regular, Bold, Italic, BoldItalic };

struct FontRequest {
  std::string family;
  FontStyle style = FontStyle::Regular;
  // Character set code of the installed font wanted (0 ANSI, 1 default, 2 symbol, 128 Shift-JIS,
  // 204 Cyrillic, ...). Guides the choice towards a font covering that script.
  int charset = 1;
  // Only TrueType outlines (glyf), as needed to embed the file as a TrueType font program.
  bool truetype_only = false;
};

struct FontMetrics {
  int bbox_left = 0, bbox_bottom = 0, bbox_right = 0, bbox_top = 0;
  int ascent = 0;   // typographic ascent, positive
  int descent = 0;  // typographic descent, negative
  int cap_height = 0;
  double italic_angle = 0;  // degrees, negative for a forward slant
  int first_char = 32, last_char = 255;
  bool symbol_charset = false;
  bool fixed_pitch = false;
  int avg_width = 0, max_width = 0;
  uint16_t fs_type = 0;  // OS/2 embedding-permission flags as stored in the font
  // The font's licence forbids embedding (fsType "restricted license").
  bool embedding_forbidden = false;
};

struct OutlinePoint {
  double x = 0, y = 0;
};

// One segment of a contour; the start point is the previous segment's end (or the contour's start).
struct OutlineSegment {
  enum Kind { Line, Quadratic, Cubic } kind = Line;
  OutlinePoint c1, c2;  // control points (c1 only for Quadratic)
  OutlinePoint to;
};

struct OutlineContour {
  OutlinePoint start;
  std::vector<OutlineSegment> segments;
};

struct GlyphOutline {
  int advance = 0;  // thousandths of an em
  std::vector<OutlineContour> contours;
};

struct KerningPair {
  char32_t first = 0, second = 0;
  int adjust = 0;  // thousandths of an em, negative moves closer
};

// Held by every use of fontconfig in the process (font lookups of a conversion, the font lists of
// the dialogs): fontconfig loads its configuration lazily and is not safe to use from two
// threads at once.
std::mutex& FontconfigMutex();

class SystemFont {
 public:
  // Picks the installed font fontconfig considers closest to the request; nullptr when no
  // scalable font can be opened at all.
  static std::unique_ptr<SystemFont> Open(const FontRequest& request);
  ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  const std::string& Family() const { return family_; }
  const std::string& FilePath() const { return path_; }
  bool IsTrueType() const;
  bool IsBold() const;
  bool IsItalic() const;
  const FontMetrics& Metrics() const { return metrics_; }

  bool HasGlyph(char32_t ch) const;
  // Advance width in thousandths of an em; 0 when the font has no glyph for the character.
  int AdvanceWidth(char32_t ch) const;
  // Kerning adjustments among the given characters (pairs without one are left out).
  std::vector<KerningPair> KerningPairs(const std::vector<char32_t>& chars) const;
  // Outline at 1000 units per em; nullopt when the font has no glyph for the character.
  std::optional<GlyphOutline> Outline(char32_t ch) const;
  // The complete font file, as installed.
  std::vector<uint8_t> FileData() const;

 private:
  struct Impl;
  explicit SystemFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::string family_, path_;
  FontMetrics metrics_;
};

}  // namespace veltrane::platform
