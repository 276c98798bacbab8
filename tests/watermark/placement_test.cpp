// Page ranges, page selection, the placement geometry and the Base64 of stored files.
#include <gtest/gtest.h>

#include <cmath>

#include "watermark/base64.h"
#include "watermark/page_selection.h"
#include "watermark/placement.h"

namespace veltrane::watermark {
namespace {

TEST(PageRange, ReadsTheRangeSyntax) {
  const struct {
    const char* text;
    int pages;
    std::vector<int> expected;
  } cases[] = {
      {"2, 4-6, -1", 10, {2, 4, 5, 6, 10}},
      {"3-5", 10, {3, 4, 5}},
      {"5-3", 10, {5}},
      {"-3", 10, {8}},
      {"1--1", 4, {1, 2, 3, 4}},
      {"-20,0,11,2", 10, {2}},
      {"pages 1 and 3", 20, {13}},  // only digits, "," and "-" count: "13"
      {"", 5, {}},
      {"99999999999999999999", 5, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePageRange(c.text, c.pages), c.expected) << c.text;
}

TEST(PageRange, KeptPagesOfAWatermarkFile) {
  const struct {
    const char* text;
    int pages;
    std::vector<int> expected;
  } cases[] = {
      {"2", 3, {2}},
      {"-2,4", 5, {1, 2, 4}},      // no counting from the end: a range from page 1
      {"3,1", 3, {3, 1}},          // the order given; the drawer puts them in file order
      {"1,1", 3, {1, 1}},          // repeats stay, for the drawer to refuse
      {"2,5,1", 3, {2, 4}},        // ends at the first page above the count
      {"1-1000000000", 3, {1, 2, 3, 4}},  // a huge range stops there too, at once
      {" all ", 3, {1, 2, 3}},
      {"All", 2, {1, 2}},
      {"0,abc", 3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeptPages(c.text, c.pages), c.expected) << c.text;
}

TEST(Base64, RoundTripsEveryTailLengthAndSkipsLineBreaks) {
  for (const std::string& bytes : {std::string(), std::string("P"), std::string("PD"), std::string("PDF"),
                                  std::string("\0\xff\x10\x80", 4)})
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
  EXPECT_EQ(EncodeBase64("PDF-1"), "UERGLTE=");
  EXPECT_EQ(DecodeBase64("UERG\r\nLTE="), "PDF-1");
  EXPECT_EQ(DecodeBase64("UERGLTE"), "PDF-1");  // final padding left out
  EXPECT_EQ(DecodeBase64("UERG*LTE="), std::nullopt);
  EXPECT_EQ(DecodeBase64("UERGL"), std::nullopt);  // ends inside a group
  EXPECT_EQ(DecodeBase64("UE==RG"), std::nullopt);
}

TEST(PageRange, OwnAndGlobalFiltersMustBothPass) {
  const auto pages = [](const std::vector<bool>& s) {
    std::vector<int> out;
    for (size_t p = 1; p < s.size(); ++p)
      if (s[p]) out.push_back(static_cast<int>(p));
    return out;
  };
  EXPECT_EQ(pages(SelectPages({true, "1-6", true, false}, {true, "4-10", false, false}, 10)),
            (std::vector<int>{5}));
  EXPECT_EQ(pages(SelectPages({false, "", true, false}, {}, 1)), (std::vector<int>{1}));
  EXPECT_EQ(pages(SelectPages({false, "", false, true}, {}, 1)), (std::vector<int>{}));
  EXPECT_EQ(pages(SelectPages({false, "", false, false}, {false, "", true, true}, 4)), (std::vector<int>{}));
}

TEST(Placement, RotationTurnsMarginsAndCells) {
  const Margins m{1, 2, 3, 4};  // top, left, right, bottom
  const Margins r90 = TurnMargins(m, 90);
  EXPECT_EQ((std::vector<double>{r90.top, r90.left, r90.right, r90.bottom}), (std::vector<double>{3, 1, 4, 2}));
  const Margins r270 = TurnMargins(m, 270);
  EXPECT_EQ((std::vector<double>{r270.top, r270.left, r270.right, r270.bottom}), (std::vector<double>{2, 4, 1, 3}));
  EXPECT_EQ(TurnPosition(WM_LT, 90), WM_LB);
  EXPECT_EQ(TurnPosition(WM_LT, 180), WM_RB);
  EXPECT_EQ(TurnPosition(WM_LT, 270), WM_RT);
  EXPECT_EQ(TurnPosition(WM_MM, 270), WM_MM);
}

TEST(Placement, BoxesCellsAndFitting) {
  const RotatedBox flat = RotateBox(100, 20, 0, true);
  EXPECT_EQ(flat.width, 100);
  EXPECT_EQ(flat.height, 20);
  EXPECT_EQ(flat.reference.x, 0);
  EXPECT_EQ(flat.reference.y, 20);  // text is drawn from its baseline
  const RotatedBox up = RotateBox(100, 20, 90, false);
  EXPECT_EQ(up.width, 20);
  EXPECT_EQ(up.height, 100);
  const Rect area{10, 20, 200, 100};
  const Point mm = GridCell(area, WM_MM, 51, 21);
  EXPECT_EQ(mm.x, 10 + 74);
  EXPECT_EQ(mm.y, 20 + 39);
  const Point rb = GridCell(area, WM_RB, 50, 20);
  EXPECT_EQ(rb.x, 160);
  EXPECT_EQ(rb.y, 100);
  const Fit wide = FitIntoArea(area, 50, 50);  // area relatively wider: height decides
  EXPECT_DOUBLE_EQ(wide.scale, 2);
  EXPECT_DOUBLE_EQ(wide.corner.x, 10 + 50);
  const Fit zero = FitIntoArea(area, 0, 0);
  EXPECT_TRUE(std::isfinite(zero.scale));
}

TEST(Placement, TilingCoversThePageAndStaysBounded) {
  // Touching 100 x 100 tiles on a 300 x 200 page, starting mid-page.
  EXPECT_EQ(TileOffsets({120, 50, 100, 100}, 300, 200).size(), 4u * 3u);
  // Tiles meeting the page only at its edge are left out: exactly 3 x 2 here.
  EXPECT_EQ(TileOffsets({0, 0, 100, 100}, 300, 200).size(), 6u);
  // A tile larger than the page still draws once.
  EXPECT_EQ(TileOffsets({0, 0, 500, 500}, 300, 200).size(), 1u);
  // Tiles under a point draw nothing; many small tiles are capped.
  EXPECT_TRUE(TileOffsets({10, 10, 0, 20}, 300, 200).empty());
  EXPECT_TRUE(TileOffsets({10, 10, -5, 20}, 300, 200).empty());
  EXPECT_EQ(TileOffsets({0.5, 0.5, 1, 1}, 14400, 14400).size(), kMaxTiles);
  EXPECT_TRUE(TileOffsets({400, 10, 50, 50}, 300, 200).empty());
}

}  // namespace
}  // namespace veltrane::watermark
