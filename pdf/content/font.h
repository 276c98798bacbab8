#pragma once
// A font of a document: one of the 14 standard fonts, an installed TrueType font referenced by
// name (optionally with its file embedded), or a subset font whose Type 3 glyphs are the
// outlines of the requested characters. Every font writes its objects when it is made.
//
//   auto font = CreateStandardFont(doc, 4, "QQAPF0a1b2c3d");   // Helvetica
//   std::string codes = font->ToCodes("Page 1\t");            // "Page 1": the tab has no glyph

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/content/font_measure.h"
#include "pdf/core/document.h"

namespace veltrane::pdf {

enum class FontKind { Standard = 1, TrueType = 2, TrueTypeEmbedded = 3, Subset = 6 };

class TPDFFont {
 public:
  FontMeasure Measure;        // resource name, widths, box, kerning
  std::string FontName;       // as the caller gave it
  FontKind Kind = FontKind::Standard;
  TPDFDictionary* FontDict = nullptr;  // indirect
  bool CompressFontFile = false;
  // Character -> code for fonts with their own assignment (subset fonts, code-page fonts);
  // empty: Windows-1252.
  std::unordered_map<char32_t, unsigned char> OwnCodes;

  const std::string& ResourceName() const { return Measure.resource_name; }
  // UTF-8 text as this font's codes; characters it cannot show are left out.
  std::string ToCodes(std::string_view utf8) const;
};

// Standard font 0..13 (Courier.., Helvetica.., Times.., Symbol, ZapfDingbats); nullptr outside.
std::unique_ptr<TPDFFont> CreateStandardFont(TPDFDocument& doc, int number, std::string resource_name);

struct TrueTypeOptions {
  int embed = 0;              // 0 by name only, 1 embed unless the font forbids it, 2 embed always
  bool load_kerning = true;   // false in kerning mode 2
  bool compress = false;      // Flate-compress an embedded font file
};
// "Family", "Family [Bold]", "Family [Italic] {1250}"...; nullptr when no font can be made.
std::unique_ptr<TPDFFont> CreateTrueTypeFont(TPDFDocument& doc, std::string_view name,
                                             const TrueTypeOptions& options, std::string resource_name);

// Character set number 1..19; characters in order of first appearance (at most 255 are kept).
std::unique_ptr<TPDFFont> CreateSubsetFont(TPDFDocument& doc, std::string_view name, int charset,
                                           std::u32string_view characters, std::string resource_name);

// Character set code of a character set number 1..19, -1 outside.
int CharsetCode(int charset_number);

}  // namespace veltrane::pdf
