/*
 * Page-number settings logic that needs no drawing: the standard font list and its lookup, the
 * numbered range and its texts, and loading and saving the settings, which share one value order
 * and one font encoding.
 */
#include "postprocess/page_number.h"

#include <algorithm>
#include <cctype>

#include "platform/registry.h"
#include "postprocess/page_number_style.h"

namespace veltrane::postprocess {

const std::vector<std::string>& StandardFontListNames() {
  static const std::vector<std::string> names = {
      "Courier", "CourierBold", "CourierBoldOblique", "CourierOblique",
      "Helvetica", "HelveticaBold", "HelveticaBoldOblique", "HelveticaOblique",
      "TimesRoman", "TimesBold", "TimesItalic", "TimesBoldItalic", "Symbol", "ZapfDingbats"};
  return names;
}

// Lengths are compared first because std::equal walks only name's length; each byte is lowercased,
// so "helveticabold" gives 5.
int StandardFontIndex(const std::string& name) {
  const auto& names = StandardFontListNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() == name.size() &&
        std::equal(name.begin(), name.end(), names[i].begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

std::pair<int, int> TPageNumber::PageRange(int page_count) const {
  const int first = std::max(PageBegin, 1);
  // PageBegin 3 and PageEnd 0 on 10 pages give {3, 10}; PageBegin 12 gives {12, 10}, which
  // PageTexts turns into no texts.
  const int last = PageEnd >= 1 && PageEnd <= page_count ? PageEnd : page_count;
  return {first, last};
}

std::vector<std::string> TPageNumber::PageTexts(int page_count) const {
  if (NumberType < 1 || NumberType > 5) throw std::runtime_error("INNER ERROR. UNKNOW PAGENUMBER TYPE!");
  auto [first, last] = PageRange(page_count);
  std::vector<std::string> texts;
  if (last >= first) texts.reserve(static_cast<size_t>(last - first + 1));
  for (int p = first; p <= last; ++p)
    texts.push_back(Prefix + NumberText(Offset + (p - first), static_cast<NumberStyle>(NumberType)));
  return texts;
}

void TPageNumber::LoadFromRegistry() {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKeyReadOnly(kPageNumberRegistryKey)) return;
  // Values in their stored order; the first missing one ends the reading.
  auto dword = [&](const char* name, auto& target) {
    auto v = reg.ReadDWord(name);
    // Going through int32_t lets a stored 0xFFFFFFFF come back as -1, matching how SaveToRegistry
    // writes a negative Offset.
    if (v) target = static_cast<std::remove_reference_t<decltype(target)>>(static_cast<int32_t>(*v));
    return v.has_value();
  };
  int enabled = Enabled;
  if (!dword("PageNumber", enabled)) return;
  Enabled = enabled != 0;
  // Fields read before a missing value keep their new values.
  if (!dword("PageBegin", PageBegin) || !dword("PageEnd", PageEnd) || !dword("Offset", Offset) ||
      !dword("Type", NumberType) || !dword("Postion", Position))
    return;
  auto color = reg.ReadDWord("Color");
  if (!color) return;
  Color = *color;
  auto prefix = reg.ReadString("Prefix");
  if (!prefix) return;
  Prefix = *prefix;
  auto font_name = reg.ReadString("FontName");
  if (!font_name) return;
  auto size = reg.ReadDWord("FontSize");
  // Only FontSize may be missing without stopping; it then defaults to 12 points.
  const double font_size = size ? static_cast<double>(*size) : 12.0;
  FontSize = font_size;
  // A standard font name clears Font; any other name becomes a TrueType font carrying this size.
  StandardFont = StandardFontIndex(*font_name);
  if (StandardFont < 0) {
    Font = PageNumberFont{*font_name, font_size};
  } else {
    Font.reset();
  }
}

bool TPageNumber::SaveToRegistry() const {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKey(kPageNumberRegistryKey, true)) return false;
  // Indices outside 0..13 fall back to Font's name, or an empty name without one.
  std::string font_name = StandardFont >= 0 && StandardFont < 14 ? StandardFontListNames()[StandardFont]
                          : Font ? Font->name : std::string();
  const double size = Font && StandardFont < 0 ? Font->size : FontSize;
  // The && chain stops at the first failed write and returns false, leaving earlier values
  // written; FontSize is stored truncated, 10.5 as 10, and a negative size as 0.
  return reg.WriteDWord("PageNumber", Enabled ? 1 : 0) && reg.WriteDWord("PageBegin", PageBegin) &&
         reg.WriteDWord("PageEnd", PageEnd) && reg.WriteDWord("Offset", static_cast<uint32_t>(Offset)) &&
         reg.WriteDWord("Type", NumberType) && reg.WriteDWord("Postion", Position) &&
         reg.WriteDWord("Color", Color) && reg.WriteString("Prefix", Prefix) &&
         reg.WriteString("FontName", font_name) &&
         reg.WriteDWord("FontSize", static_cast<uint32_t>(std::max(0.0, size)));
}

}  // namespace veltrane::postprocess
