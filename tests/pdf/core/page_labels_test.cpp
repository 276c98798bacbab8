/*
 * Tests of page-label ranges. A range is compared as {first zero-based page, style character,
 * prefix, start number}, and style 0 writes the prefix alone. PageLabelText turns a page index
 * into label text. WritePageLabels and ReadPageLabels store ranges in the catalog's /PageLabels
 * and read them back. JoinPageLabels and MergedPageLabels combine the ranges of parts placed one
 * after another, so that each part keeps its own numbering.
 */
#include "pdf/core/page_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/document.h"

using namespace veltrane::pdf;

// A label is the prefix plus the number start + (page − first) in the range's style. Style 'a'
// from 26 gives "z", then "aa" for 27. Style 'R' at 1999 gives "MCMXCIX". With no ranges, or
// before the first range, the label is the page index plus 1 in decimal.
TEST(PageLabels, TextOfEachStyle) {
  const std::vector<PageLabelRange> ranges = {
      {0, 'r', "", 1}, {4, 'D', "", 1}, {8, 'A', "App-", 1}, {10, 'a', "", 26}, {12, 'R', "", 1999}, {13, 0, "Cover", 1}};
  const struct {
    int page;
    const char* label;
  } cases[] = {{0, "i"},     {3, "iv"},       {4, "1"},      {7, "4"},         {8, "App-A"},     {9, "App-B"},
               {10, "z"},    {11, "aa"},      {12, "MCMXCIX"}, {13, "Cover"}, {20, "Cover"}};
  for (const auto& c : cases) EXPECT_EQ(PageLabelText(ranges, c.page), c.label) << c.page;
  EXPECT_EQ(PageLabelText({}, 6), "7");
  EXPECT_EQ(PageLabelText({{2, 'D', "", 1}}, 0), "1");  // before the first range
  // A UTF-16 prefix gets its number in UTF-16 too.
  EXPECT_EQ(PageLabelText({{0, 'D', std::string("\xFE\xFF\x00\xC4", 4), 3}}, 1), std::string("\xFE\xFF\x00\xC4\x00" "4", 6));
}

// Ranges written and saved read back equal after reloading. Writing an empty list removes
// /PageLabels from the catalog altogether.
TEST(PageLabels, WrittenTreeReadsBackAfterSaving) {
  TPDFDocument doc;
  doc.NewDocumentTemplate();
  const std::vector<PageLabelRange> ranges = {{0, 'r', "", 1}, {3, 'D', "P-", 5}, {7, 0, "End", 1}};
  WritePageLabels(doc, ranges);
  TPDFDocument back;
  ASSERT_TRUE(back.LoadFromMemory(doc.WriteToString()));
  EXPECT_EQ(ReadPageLabels(back), ranges);
  WritePageLabels(back, {});
  EXPECT_TRUE(ReadPageLabels(back).empty());
  EXPECT_EQ(back.Catalog()->GetValue("PageLabels", false), nullptr);
}

// Reading gathers the /Nums of each kid in order. The entry for page 9, which is not a dictionary,
// is skipped. The unknown style /Q becomes style 0 and keeps its prefix.
TEST(PageLabels, ReadsKidsAndSkipsWhatIsNotALabel) {
  TPDFDocument doc;
  doc.NewDocumentTemplate();
  TPDFObject* tree = doc.Pool().ParseObject(
      "<< /Kids [ << /Nums [ 4 << /S /D /St 1 >> 0 << /S /r >> ] >> << /Nums [ 9 (bad) 7 << /P (x) /S /Q >> ] >> ] >>");
  ASSERT_NE(tree, nullptr);
  doc.Catalog()->SetValue("PageLabels", tree);
  const std::vector<PageLabelRange> expected = {{0, 'r', "", 1}, {4, 'D', "", 1}, {7, 0, "x", 1}};
  EXPECT_EQ(ReadPageLabels(doc), expected);
}

// The second list's ranges move up by the first part's 5 pages. When one part has no labels, a
// decimal range from 1 stands in for it. Ranges of the first part at page 5 or beyond are dropped.
TEST(PageLabels, JoiningKeepsEachPartsLabels) {
  const std::vector<PageLabelRange> roman = {{0, 'r', "", 1}, {2, 'D', "", 1}};
  const std::vector<PageLabelRange> appendix = {{0, 'D', "A-", 1}};
  const struct {
    const char* name;
    std::vector<PageLabelRange> first, second, joined;
  } cases[] = {
      {"both", roman, appendix, {{0, 'r', "", 1}, {2, 'D', "", 1}, {5, 'D', "A-", 1}}},
      {"first only", roman, {}, {{0, 'r', "", 1}, {2, 'D', "", 1}, {5, 'D', "", 1}}},
      {"second only", {}, appendix, {{0, 'D', "", 1}, {5, 'D', "A-", 1}}},
      {"neither", {}, {}, {}},
      // A range of the first part past its end would swallow the second part.
      {"stray range", {{0, 'D', "", 1}, {9, 'r', "", 1}}, {}, {{0, 'D', "", 1}, {5, 'D', "", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPageLabels(c.first, 5, c.second), c.joined) << c.name;
}

// Append shifts each part by the pages added before it. An unlabelled part gets a decimal range
// from 1 once any part has labels, and so does a labelled part's first page when its ranges start
// later. With no labels at all the result is empty.
TEST(PageLabels, MergedPartsEachKeepTheirNumbering) {
  using Part = std::pair<std::vector<PageLabelRange>, int>;
  const std::vector<PageLabelRange> roman = {{0, 'r', "", 1}, {2, 'D', "", 1}};
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<PageLabelRange> merged;
  } cases[] = {
      {"unlabelled between labelled", {{roman, 3}, {{}, 2}, {{{0, 'A', "X-", 1}}, 1}},
       {{0, 'r', "", 1}, {2, 'D', "", 1}, {3, 'D', "", 1}, {5, 'A', "X-", 1}}},
      {"only the last labelled", {{{}, 2}, {{}, 3}, {{{1, 'r', "", 1}}, 2}},
       {{0, 'D', "", 1}, {2, 'D', "", 1}, {5, 'D', "", 1}, {6, 'r', "", 1}}},
      {"none labelled", {{{}, 2}, {{}, 3}}, {}},
      // A part without pages adds nothing; a range past the last page is dropped.
      {"empty part, stray range", {{{}, 0}, {{{0, 'R', "", 1}, {4, 'D', "", 1}}, 2}, {{}, 0}}, {{0, 'R', "", 1}}},
  };
  for (const auto& c : cases) {
    MergedPageLabels labels;
    for (const auto& [ranges, pages] : c.parts) labels.Append(ranges, pages);
    EXPECT_EQ(labels.Result(), c.merged) << c.name;
  }
}
