/*
 * Tests NumberText, which writes a number in a NumberStyle, and ParseNumberStyle, which maps
 * command-line names to styles.
 */
#include "postprocess/page_number_style.h"

#include <gtest/gtest.h>

namespace veltrane::postprocess {
namespace {

// Decimal keeps the sign, Roman gives empty text below 1, and letters repeat one letter per round
// of 26: 27 is AA, 28 is BB, 52 is zz and 53 is aaa.
TEST(PageNumberStyle, TextsOfEveryStyle) {
  struct Case { int n; NumberStyle style; const char* text; } cases[] = {
      {12, NumberStyle::Decimal, "12"},
      {-3, NumberStyle::Decimal, "-3"},
      {1994, NumberStyle::UpperRoman, "MCMXCIV"},
      {4, NumberStyle::LowerRoman, "iv"},
      {3999, NumberStyle::UpperRoman, "MMMCMXCIX"},
      {0, NumberStyle::UpperRoman, ""},
      {-5, NumberStyle::LowerRoman, ""},
      {1, NumberStyle::UpperLetters, "A"},
      {26, NumberStyle::UpperLetters, "Z"},
      {27, NumberStyle::UpperLetters, "AA"},
      {28, NumberStyle::UpperLetters, "BB"},
      {52, NumberStyle::LowerLetters, "zz"},
      {53, NumberStyle::LowerLetters, "aaa"},
      {0, NumberStyle::LowerLetters, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.n, c.style), c.text) << c.n;
}

// The case of the name picks the case of the style, and a mixed-case name yields no style.
TEST(PageNumberStyle, ParsesCommandLineNames) {
  EXPECT_EQ(ParseNumberStyle("ROMAN"), NumberStyle::UpperRoman);
  EXPECT_EQ(ParseNumberStyle("roman"), NumberStyle::LowerRoman);
  EXPECT_EQ(ParseNumberStyle("letters"), NumberStyle::LowerLetters);
  EXPECT_FALSE(ParseNumberStyle("Roman"));
}

}  // namespace
}  // namespace veltrane::postprocess
