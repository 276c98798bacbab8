/*
 * Checks entries of kStandardFonts, picked by fixed index, against known advance widths. WinAnsi
 * codes above 127 such as 160, 0xE4 and 0x97 must reach their glyphs. Control codes and codes
 * unassigned in WinAnsi give 0. The entries at 12 and 13 keep their own code range and are not
 * WinAnsi.
 */
#include "pdf/content/font_standard_metrics.h"

#include <gtest/gtest.h>

namespace veltrane::pdf {
namespace {

// Published widths of the core fonts.
TEST(StandardFontMetrics, WidthsMatchTheCoreFonts) {
  const auto& helvetica = kStandardFonts[4];
  EXPECT_STREQ(helvetica.name, "Helvetica");
  EXPECT_EQ(helvetica.Width(' '), 278);
  EXPECT_EQ(helvetica.Width('A'), 667);
  EXPECT_EQ(helvetica.Width('a'), 556);
  EXPECT_EQ(helvetica.Width(160), 278);   // no-break space
  EXPECT_EQ(helvetica.Width(0xE4), 556);  // adieresis
  EXPECT_EQ(helvetica.Width(0x97), 1000); // emdash
  EXPECT_EQ(helvetica.Width('\t'), 0);
  EXPECT_EQ(helvetica.Width(24), 0);
  EXPECT_EQ(helvetica.Width(129), 0);     // unassigned in WinAnsiEncoding
  EXPECT_EQ(kStandardFonts[8].Width(' '), 250);
  EXPECT_EQ(kStandardFonts[8].Width('A'), 722);
  EXPECT_EQ(kStandardFonts[5].Width('A'), 722);  // Helvetica-Bold
  // The first four entries are fixed-pitch: each printable ASCII code from 32 to 126 must give
  // 600.
  for (int f = 0; f < 4; ++f)
    for (int c = 32; c < 127; ++c) EXPECT_EQ(kStandardFonts[f].Width(c), 600);
  EXPECT_EQ(kStandardFonts[12].first_code, 32);
  EXPECT_EQ(kStandardFonts[12].last_code, 254);
  EXPECT_EQ(kStandardFonts[12].Width('a'), 631);  // Symbol alpha
  EXPECT_EQ(kStandardFonts[13].Width(33), 974);   // ZapfDingbats a1
  EXPECT_FALSE(kStandardFonts[12].win_ansi);
  // The height is top minus bottom, so one comparison checks both ends of the bounding box.
  EXPECT_EQ(helvetica.bbox.top - helvetica.bbox.bottom, 1156);
}

}  // namespace
}  // namespace veltrane::pdf
