#pragma once
// The page-number stamper: writes "prefix + number" on a range of pages, at one of six places
// near the page edges, turned with the page's rotation so that it reads upright in a viewer.
//
//   TPageNumber numbers;
//   numbers.LoadFromRegistry();          // the user's "PageNumber" settings group
//   numbers.Stamp(engine);               // on the engine's selected document

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::postprocess {

// A TrueType font by name and size, drawn as a subset font of the page texts' characters.
struct PageNumberFont {
  std::string name;
  double size = 12;
};

class TPageNumber {
 public:
  bool Enabled = false;
  int PageBegin = 1;
  int PageEnd = 0;  // 0 or beyond the page count: the last page
  int Offset = 1;
  int NumberType = 1;  // 1 decimal, 2 ROMAN, 3 roman, 4 LETTERS, 5 letters
  int Position = 4;    // 0..2 top left/centre/right, 3..5 bottom left/centre/right
  uint32_t Color = 0;  // red in the low byte
  std::string Prefix;  // UTF-8
  std::optional<PageNumberFont> Font;
  int StandardFont = -1;  // 0..13: a standard font; -1: use Font (Helvetica without one)
  double FontSize = 12;   // points, for a standard font (Font carries its own size)
  double HorizontalMargin = 0.75;  // inches
  double VerticalMargin = 0.5;     // inches

  // Numbers the engine's selected document. Throws std::runtime_error with
  // "INNER ERROR. UNKNOW PAGENUMBER TYPE!" for a number type outside 1..5.
  void Stamp(pdf::TPDFEngine& engine) const;

  // Texts of the pages first..last of a document with page_count pages (empty when none).
  std::vector<std::string> PageTexts(int page_count) const;
  // First and last page numbered; last < first means none.
  std::pair<int, int> PageRange(int page_count) const;

  // Registry group "Software\tarnwick3d\Quillet\PageNumber" of the current user. A missing
  // key keeps every value; a missing value stops the reading there.
  void LoadFromRegistry();
  bool SaveToRegistry() const;
};

// The 14 standard fonts as the font list names them ("Courier", "CourierBold", ...).
const std::vector<std::string>& StandardFontListNames();
// Index 0..13 of a font list name, ignoring case; -1 when it is not a standard font.
int StandardFontIndex(const std::string& name);

inline constexpr const char* kPageNumberRegistryKey = "Software\\tarnwick3d\\Quillet\\PageNumber";

}  // namespace veltrane::postprocess
