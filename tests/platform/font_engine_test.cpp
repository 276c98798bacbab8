/*
 * Exercises SystemFont against fonts installed on the test machine. It covers opening by family
 * with style and TrueType-only requests, falling back to a near family, and reading metrics,
 * advance widths, glyph outlines, kerning pairs and the raw font file.
 */
#include "platform/font_engine.h"

#include <gtest/gtest.h>

namespace veltrane::platform {
namespace {

TEST(SystemFont, OpensInstalledFamilyWithItsMetrics) {
  auto font = SystemFont::Open({"DejaVu Sans"});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Family(), "DejaVu Sans");
  EXPECT_TRUE(font->IsTrueType());
  const FontMetrics& m = font->Metrics();
  EXPECT_GT(m.ascent, 600);
  EXPECT_LT(m.descent, -100);
  EXPECT_LT(m.bbox_left, 0);
  EXPECT_GT(m.bbox_top, m.ascent);
  EXPECT_FALSE(m.fixed_pitch);
  EXPECT_FALSE(m.embedding_forbidden);
  // DejaVu Sans: 2048 units per em, "A" advances 1401 units.
  EXPECT_EQ(font->AdvanceWidth(U'A'), 684);
  EXPECT_GT(font->AdvanceWidth(U'\u2116'), 0);
  // A code point the font has no glyph for gives width zero rather than failing.
  EXPECT_EQ(font->AdvanceWidth(U'\U0010FFFD'), 0);
}

TEST(SystemFont, MissingFamilyGetsClosestInstalledOne) {
  // The test treats Tahoma as absent, and Open still returns some installed family rather than
  // null.
  auto font = SystemFont::Open({"Tahoma"});
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->Family().empty());
  EXPECT_GT(font->AdvanceWidth(U'a'), 0);
}

TEST(SystemFont, StyleAndTrueTypeOnlySelection) {
  auto bold = SystemFont::Open({"Liberation Sans", FontStyle::BoldItalic});
  ASSERT_TRUE(bold);
  EXPECT_TRUE(bold->IsBold());
  EXPECT_TRUE(bold->IsItalic());
  EXPECT_LT(bold->Metrics().italic_angle, 0);
  auto mono = SystemFont::Open({"Liberation Mono"});
  ASSERT_TRUE(mono);
  EXPECT_TRUE(mono->Metrics().fixed_pitch);
  // Nimbus Sans is installed as Type 1 only: a TrueType request falls back to another family.
  auto t1 = SystemFont::Open({"Nimbus Sans"});
  ASSERT_TRUE(t1);
  EXPECT_FALSE(t1->IsTrueType());
  // The last field set to true makes Open pass over families that are not in TrueType form.
  auto tt = SystemFont::Open({"Nimbus Sans", FontStyle::Regular, 1, true});
  ASSERT_TRUE(tt);
  EXPECT_TRUE(tt->IsTrueType());
}

TEST(SystemFont, OutlinesKeepQuadraticAndCubicSegments) {
  auto tt = SystemFont::Open({"DejaVu Sans"});
  ASSERT_TRUE(tt);
  auto o = tt->Outline(U'O');
  ASSERT_TRUE(o);
  EXPECT_EQ(o->advance, tt->AdvanceWidth(U'O'));
  ASSERT_EQ(o->contours.size(), 2u);  // outer and inner ring
  bool quadratic = false;
  for (const auto& c : o->contours)
    for (const auto& s : c.segments) quadratic |= s.kind == OutlineSegment::Quadratic;
  EXPECT_TRUE(quadratic);
  auto space = tt->Outline(U' ');
  ASSERT_TRUE(space);
  // A blank glyph has an outline with no contours but still a positive advance.
  EXPECT_TRUE(space->contours.empty());
  EXPECT_GT(space->advance, 0);

  auto t1 = SystemFont::Open({"Nimbus Roman"});
  ASSERT_TRUE(t1);
  auto c = t1->Outline(U'o');
  ASSERT_TRUE(c);
  bool cubic = false;
  for (const auto& contour : c->contours)
    for (const auto& s : contour.segments) cubic |= s.kind == OutlineSegment::Cubic;
  EXPECT_TRUE(cubic);
  EXPECT_EQ(c->advance, 500);  // Times-compatible "o"
}

TEST(SystemFont, KerningPairsAndFileData) {
  auto font = SystemFont::Open({"DejaVu Sans"});
  ASSERT_TRUE(font);
  // Only pairs among the given characters are asked for, and A followed by V must tighten, with a
  // negative adjustment.
  auto pairs = font->KerningPairs({U'A', U'V', U'x'});
  bool av = false;
  for (const auto& p : pairs) av |= p.first == U'A' && p.second == U'V' && p.adjust < 0;
  EXPECT_TRUE(av);
  auto data = font->FileData();
  ASSERT_GT(data.size(), 1000u);
  EXPECT_EQ(data[0], 0);  // sfnt version 0x00010000
  EXPECT_EQ(data[1], 1);
}

}  // namespace
}  // namespace veltrane::platform
