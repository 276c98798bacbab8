#pragma once
// Default appearance (DA) strings of form fields: a font operator ("/Helv 10 Tf") and a colour
// operator ("1 0 0 rg", "0 g", "0 0 0 1 k"). Edits change only the operands they concern and
// keep the rest of the text as it was:
//   SetDASize("/Helv 0 Tf 0 g", 10, "F1", 4)         ->  "/Helv 10 Tf 0 g"
//   SetDAColor("/Helv 10 Tf 0 g", 1, 0, 0, "F1")     ->  "/Helv 10 Tf 1 0 0 rg"
//   SetDAFont("/F1 10 Tf 1 0 0 rg", "Cour")          ->  "/Cour 10 Tf 1 0 0 rg"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::pdf {

// The form font names of the 14 standard fonts, in the engine's standard font order.
inline constexpr const char* kFormFontNames[14] = {"Cour", "CoBo", "CoBO", "CoOb", "Helv", "HeBo", "HeBO",
                                                   "HeOb", "Time", "TiBo", "TiIt", "TiBI", "Symb", "ZaDb"};
// The standard font number of a form font name, -1 for any other name.
int StandardFontOfFormName(std::string_view name);

// `formFont` is the form's font resource name, used when the DA has no font operator yet.
std::string SetDASize(std::string_view da, double size, std::string_view formFont, int precision);
std::string SetDAColor(std::string_view da, double r, double g, double b, std::string_view formFont);
std::string SetDAFont(std::string_view da, std::string_view fontName);

// What drawing a value needs of a DA.
struct DAInfo {
  std::string font;            // resource name without "/", empty without Tf
  double size = 0;
  std::vector<double> color;   // 1 grey, 3 RGB or 4 CMYK components; empty: black
};
DAInfo ReadDA(std::string_view da);

}  // namespace veltrane::pdf
