/*
 * Tests TPDFOutlineTree, which gathers headings with Add and writes them into an engine's outline
 * with Build, and whose RemoveAllOutlines clears the outline of a loaded document. Shape walks the
 * engine's outline through its first-child and next links into one string, so each expected tree
 * is compared as text. The cases cover nesting by level, page clamping, non-Latin titles,
 * replacing the bookmarks of a saved file, a damaged Next cycle and closed items.
 */
#include "postprocess/outline_tree.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pdf/content/engine.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::postprocess {
namespace {

// "Title(page)" per item, children in brackets.
std::string Shape(pdf::TPDFEngine& engine, int first, int depth = 0) {
  // The guard caps a sibling chain at 100 items and depth at 10, so a cyclic outline cannot loop
  // forever.
  std::string out;
  for (int id = first, guard = 0; id != 0 && guard < 100; id = engine.GetNextOutline(id), ++guard) {
    out += engine.GetOutlineTitleUtf8(id) + "(" +
           std::to_string(engine.GetOutlineDestinationPage(id)) + ")";
    if (int child = engine.GetFirstChildOutline(id); child && depth < 10)
      out += "[" + Shape(engine, child, depth + 1) + "]";
  }
  return out;
}

// In the third case a level-2 heading followed by a level-1 heading leaves both at the top.
TEST(OutlineTree, NestsHeadingsByLevelAndKeepsOldParents) {
  struct Case {
    std::vector<int> levels;
    const char* shape;
  } cases[] = {
      {{1, 2, 2, 1, 2}, "a(1)[b(1)c(1)]d(1)[e(1)]"},
      // The second level-3 heading still hangs under the first branch's level-2 heading.
      {{1, 2, 3, 1, 3}, "a(1)[b(1)[c(1)e(1)]]d(1)"},
      {{2, 1}, "a(1)b(1)"},
  };
  for (const auto& c : cases) {
    pdf::TPDFEngine engine;
    TPDFOutlineTree tree;
    char title = 'a';
    // Titles run a, b, c and so on in Add order; page 0 shows as destination page 1.
    for (int level : c.levels) tree.Add(level, std::string(1, title++), 0, 0, 0, 1);
    tree.Build(engine, engine.SelectedDocument());
    EXPECT_EQ(Shape(engine, engine.GetFirstOutline()), c.shape);
  }
}

// NewPages(2) adds to the engine's first page, giving three pages; page 1 shows as 2, and page 9
// is clamped to the last page, 3, which is also written back into Items().
TEST(OutlineTree, ClampsPagesAndKeepsNonLatinTitles) {
  pdf::TPDFEngine engine;
  engine.NewPages(2);
  TPDFOutlineTree tree;
  tree.Add(1, "\xCE\x95\xCE\xB9\xCF\x83\xCE\xB1\xCE\xB3\xCF\x89\xCE\xB3\xCE\xAE", 1, 0, 0, 1);
  tree.Add(1, "Late", 9, 0, 0, 1);
  tree.Add(1, "Zoomed", 0, 150, 0, 1);
  tree.Build(engine, engine.SelectedDocument());
  EXPECT_EQ(tree.Items()[1].Page, 3);
  EXPECT_EQ(Shape(engine, engine.GetFirstOutline()),
            "\xCE\x95\xCE\xB9\xCF\x83\xCE\xB1\xCE\xB3\xCF\x89\xCE\xB3\xCE\xAE(2)Late(3)Zoomed(1)");
}

// The old file's child item must vanish with its parent, so the rebuilt root counts exactly one
// item.
TEST(OutlineTree, ReplacingBookmarksOfALoadedFile) {
  testing::TempFolder folder;
  pdf::TPDFEngine first;
  TPDFOutlineTree old;
  old.Add(1, "Old one", 0, 0, 0, 1);
  old.Add(2, "Old child", 0, 0, 0, 1);
  old.Add(1, "Old two", 0, 0, 0, 1);
  old.Build(first, first.SelectedDocument());
  ASSERT_EQ(first.SaveToFile(folder.File("old.pdf")), 1);

  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromFile(folder.File("old.pdf")), 1);
  TPDFOutlineTree tree;
  tree.RemoveAllOutlines(engine, engine.SelectedDocument());
  tree.Add(1, "New", 0, 0, 0, 1);
  tree.Build(engine, engine.SelectedDocument());
  EXPECT_EQ(Shape(engine, engine.GetFirstOutline()), "New(1)");
  testing::Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  // The saved outline root is searched as text for its /Count entry.
  const std::string root = saved.Catalog("Outlines");
  EXPECT_NE(root.find("/Count 1"), std::string::npos) << root;
}

// B's Next points back to A; removing must still finish and leave no first outline.
TEST(OutlineTree, NextCycleInADamagedFileIsWalkedOnce) {
  testing::TempFolder folder;
  const std::string pdf = testing::MakePDF({
      "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
      "<< /Title (A) /Parent 4 0 R /Next 6 0 R /Dest [3 0 R /Fit] >>",
      "<< /Title (B) /Parent 4 0 R /Prev 5 0 R /Next 5 0 R >>",
  });
  std::istringstream in(pdf);
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  TPDFOutlineTree tree;
  tree.RemoveAllOutlines(engine, engine.SelectedDocument());
  EXPECT_EQ(engine.GetFirstOutline(), 0);
}

// The closed item has Count -1 and a hidden child, and a further child is added below it.
TEST(OutlineTree, ClosedItemsLeaveAnEmptyRootWhenRemoved) {
  const std::string pdf = testing::MakePDF({
      "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
      "<< /Title (Closed) /Parent 4 0 R /Next 6 0 R /First 7 0 R /Last 7 0 R /Count -1 >>",
      "<< /Title (Open) /Parent 4 0 R /Prev 5 0 R >>",
      "<< /Title (Hidden) /Parent 5 0 R >>",
  });
  std::istringstream in(pdf);
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  // Adding below a closed item counts on that item only.
  const int closed = engine.GetFirstOutline();
  ASSERT_NE(engine.NewStaticOutline(closed, "Also hidden"), 0);
  TPDFOutlineTree tree;
  tree.RemoveAllOutlines(engine, engine.SelectedDocument());
  testing::TempFolder folder;
  testing::Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  const std::string root = saved.Catalog("Outlines");
  // After removal the root keeps no /First or /Last and counts 0.
  EXPECT_EQ(root.find("/First"), std::string::npos) << root;
  EXPECT_EQ(root.find("/Last"), std::string::npos) << root;
  EXPECT_NE(root.find("/Count 0"), std::string::npos) << root;
}

}  // namespace
}  // namespace veltrane::postprocess
