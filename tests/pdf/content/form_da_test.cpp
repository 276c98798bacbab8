/*
 * Tests the helpers that edit and read a form field's default appearance string, a short run of
 * PDF text operators. Each setter rewrites only its own operator: Tf for the font or size, or rg
 * for the colour, replacing grey and CMYK operators as well. When the Tf is missing, the setter
 * adds one using the given font name. An empty or blank string also receives a black rg.
 */
#include "pdf/content/form_da.h"

#include <gtest/gtest.h>

namespace veltrane::pdf {
namespace {

TEST(FormDA, EditsOnlyTheOperandsTheyConcern) {
  struct Case {
    const char* what;
    std::string result, expected;
  };
  const Case cases[] = {
      {"size into an empty DA", SetDASize("", 10, "F1", 4), "/F1 10 Tf 0 0 0 rg"},
      {"size replaced", SetDASize("/Helv 0 Tf 0 g", 10.5, "F1", 4), "/Helv 10.5 Tf 0 g"},
      {"size cut to the precision", SetDASize("/Helv 0 Tf", 1.23456, "F1", 4), "/Helv 1.2345 Tf"},
      {"size without Tf", SetDASize("0 g", 12, "F1", 4), "0 g /F1 12 Tf"},
      {"colour replaces grey", SetDAColor("/Helv 10 Tf 0 g", 1, 0, 0, "F1"), "/Helv 10 Tf 1 0 0 rg"},
      {"colour replaces CMYK and RGB", SetDAColor("0 0 0 1 k /Helv 10 Tf 0 0 1 rg", 0.5, 0.25, 0.1234, "F1"),
       "/Helv 10 Tf 0.5 0.25 0.123 rg"},
      {"colour into an empty DA", SetDAColor("  ", 0, 1, 0, "F1"), "/F1 0 Tf 0 1 0 rg"},
      {"font replaced", SetDAFont("/QQAPF0a1b2c3d 10 Tf 1 0 0 rg", "Helv"), "/Helv 10 Tf 1 0 0 rg"},
      {"font without Tf", SetDAFont("0 g", "Cour"), "0 g /Cour 0 Tf"},
      {"font into an empty DA", SetDAFont("", "ZaDb"), "/ZaDb 0 Tf 0 0 0 rg"},
  };
  // Every result is computed when the array is built; the description is printed with any failing
  // comparison.
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(FormDA, ReadsFontSizeAndColour) {
  const DAInfo info = ReadDA("/Cour 24 Tf 0 0 1 rg");
  EXPECT_EQ(info.font, "Cour");
  EXPECT_DOUBLE_EQ(info.size, 24);
  EXPECT_EQ(info.color, (std::vector<double>{0, 0, 1}));
  // A Tf without a name operand before it yields no font.
  EXPECT_TRUE(ReadDA("garbage Tf").font.empty());
  // Short form font names map to an index in the standard font table; a full font name gives -1.
  EXPECT_EQ(StandardFontOfFormName("TiBI"), 11);
  EXPECT_EQ(StandardFontOfFormName("Helvetica"), -1);
}

}  // namespace
}  // namespace veltrane::pdf
