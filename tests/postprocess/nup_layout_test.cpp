/*
 * Tests the n-up planner: NupGridFor picks columns and rows for a page count and fill direction,
 * RecordedPageSize swaps sides for quarter-turn rotations, and PlanNupSheets groups pages into
 * sheets with a position and size per cell. Cells are sized by the largest page on each axis,
 * sheets add margins and gaps, and top grows downward from the top-left corner. A count of one or
 * zero yields no plan at all.
 */
#include "postprocess/nup_layout.h"

#include <gtest/gtest.h>

namespace veltrane::postprocess {
namespace {

// An A4 page in points.
constexpr NupPageSize kA4{595, 842};

// Squares give square grids, 6 gives 2 by 3 in both directions, and counts such as 5 or 7 give a
// single row across or a single column down; 0 and 1 both give 1 by 1.
TEST(NupGrid, TableOfCounts) {
  struct Case { int n; bool across; int columns, rows; };
  const Case cases[] = {
      {2, true, 2, 1},  {2, false, 1, 2},  {3, true, 3, 1},  {3, false, 1, 3},
      {4, true, 2, 2},  {4, false, 2, 2},  {6, true, 2, 3},  {6, false, 2, 3},
      {9, true, 3, 3},  {16, false, 4, 4}, {5, true, 5, 1},  {7, false, 1, 7},
      {8, true, 8, 1},  {8, false, 1, 8},  {1, true, 1, 1},  {0, false, 1, 1},
  };
  for (const auto& c : cases) {
    const NupGrid g = NupGridFor(c.n, c.across);
    EXPECT_EQ(g.columns, c.columns) << c.n << (c.across ? " across" : " down");
    EXPECT_EQ(g.rows, c.rows) << c.n << (c.across ? " across" : " down");
  }
}

// For every count from 2 to 20, columns times rows equals the count, so a full sheet has no empty
// or missing cell.
TEST(NupGrid, EveryPageGetsACell) {
  for (int n = 2; n <= 20; ++n) {
    for (bool across : {true, false}) {
      const NupGrid g = NupGridFor(n, across);
      EXPECT_EQ(g.columns * g.rows, n) << n;
    }
  }
}

// 90 and 270, and equivalents such as -90 and 450, swap width and height; 180 keeps them.
TEST(NupPageSize, RotatedPagesExchangeSides) {
  struct Case { int rotation; double w, h; };
  const Case cases[] = {{0, 595, 842}, {90, 842, 595}, {180, 595, 842},
                        {270, 842, 595}, {-90, 842, 595}, {450, 842, 595}};
  for (const auto& c : cases) {
    const NupPageSize s = RecordedPageSize(595, 842, c.rotation);
    EXPECT_EQ(s.width, c.w) << c.rotation;
    EXPECT_EQ(s.height, c.h) << c.rotation;
  }
}

// The last sheet keeps the full 2 by 2 size even with one page on it, and across fills row by row.
TEST(NupPlan, FiveA4PagesFourUp) {
  const auto sheets = PlanNupSheets(std::vector<NupPageSize>(5, kA4), 4, true, {});
  ASSERT_EQ(sheets.size(), 2u);
  for (const auto& s : sheets) {
    EXPECT_EQ(s.width, 1190);
    EXPECT_EQ(s.height, 1684);
  }
  ASSERT_EQ(sheets[0].cells.size(), 4u);
  const double expected[4][2] = {{0, 0}, {595, 0}, {0, 842}, {595, 842}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sheets[0].cells[i].page, i);
    EXPECT_EQ(sheets[0].cells[i].left, expected[i][0]);
    EXPECT_EQ(sheets[0].cells[i].top, expected[i][1]);
  }
  ASSERT_EQ(sheets[1].cells.size(), 1u);
  EXPECT_EQ(sheets[1].cells[0].page, 4);
  EXPECT_EQ(sheets[1].cells[0].left, 0);
  EXPECT_EQ(sheets[1].cells[0].top, 0);
}

// Two pages down give one column of two rows, 595 by 1684.
TEST(NupPlan, DownFillsColumnsFirst) {
  const auto two = PlanNupSheets(std::vector<NupPageSize>(2, kA4), 2, false, {});
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].width, 595);
  EXPECT_EQ(two[0].height, 1684);
  EXPECT_EQ(two[0].cells[1].page, 1);
  EXPECT_EQ(two[0].cells[1].top, 842);

  // Six per sheet down is 2 by 3; cells are listed row by row while pages fill columns, so cell 1
  // (top right) holds page 3 and cell 2 (second row left) holds page 1.
  const auto seven = PlanNupSheets(std::vector<NupPageSize>(7, kA4), 6, false, {});
  ASSERT_EQ(seven.size(), 2u);
  // Down with two columns of three: page 2 is below page 1, page 4 beside it.
  EXPECT_EQ(seven[0].cells[1].page, 3);
  EXPECT_EQ(seven[0].cells[2].page, 1);
  ASSERT_EQ(seven[1].cells.size(), 1u);
  EXPECT_EQ(seven[1].cells[0].page, 6);
  EXPECT_EQ(seven[1].cells[0].left, 0);
  EXPECT_EQ(seven[1].cells[0].top, 0);
}

// The cell is 842 by 842, the largest width and height of any page, so the sheet is 1684 square
// while each cell keeps its own page's size.
TEST(NupPlan, LargestPageSizesTheCellsAndSmallPagesKeepTheirSize) {
  const std::vector<NupPageSize> pages = {kA4, {842, 595}, kA4, kA4};
  const auto sheets = PlanNupSheets(pages, 4, true, {});
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].width, 2 * 842);
  EXPECT_EQ(sheets[0].height, 2 * 842);
  EXPECT_EQ(sheets[0].cells[1].left, 842);
  EXPECT_EQ(sheets[0].cells[0].width, 595);
  EXPECT_EQ(sheets[0].cells[1].width, 842);
  EXPECT_EQ(sheets[0].cells[1].height, 595);
}

// Half-inch margins add 36 + 36 = 72, and quarter-inch gaps add 2 x 18 between three cells; the
// centre cell starts at 36 + 595 + 18 = 649.
TEST(NupPlan, MarginsAndGapsAddToTheSheet) {
  NupSpacing spacing;
  spacing.left = spacing.top = spacing.right = spacing.bottom = 0.5 * kPointsPerInch;
  spacing.gap_x = spacing.gap_y = 0.25 * kPointsPerInch;
  const auto sheets = PlanNupSheets(std::vector<NupPageSize>(9, kA4), 9, true, spacing);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].width, 3 * 595 + 72 + 2 * 18);
  EXPECT_EQ(sheets[0].height, 3 * 842 + 72 + 2 * 18);
  EXPECT_EQ(sheets[0].cells[4].left, 36 + 595 + 18);
  EXPECT_EQ(sheets[0].cells[4].top, 36 + 842 + 18);
}

// One or zero pages per sheet returns an empty plan, meaning the document is left unchanged.
TEST(NupPlan, OnePerSheetLeavesTheDocumentAlone) {
  EXPECT_TRUE(PlanNupSheets(std::vector<NupPageSize>(3, kA4), 1, true, {}).empty());
  EXPECT_TRUE(PlanNupSheets(std::vector<NupPageSize>(3, kA4), 0, true, {}).empty());
}

}  // namespace
}  // namespace veltrane::postprocess
