// The page tree: finding pages, inherited sizes and boxes, inserting pages, damaged trees.
#include <gtest/gtest.h>

#include <vector>

#include "pdf/core/document.h"
#include "pdf_builder.h"

using namespace veltrane::pdf;
using namespace veltrane::pdf::testing;

namespace {

std::map<int, std::string> NestedTree() {
  // Root: [node(3 pages), page 4, page 5]; pages 1-3 under the intermediate node.
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] /Count 5 >>"},
      {3, "<< /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
      {4, "<< /Type /Page /Parent 3 0 R /Tag 1 >>"},
      {5, "<< /Type /Page /Parent 3 0 R /Tag 2 >>"},
      {6, "<< /Type /Page /Parent 3 0 R /Tag 3 >>"},
      {7, "<< /Type /Page /Parent 2 0 R /Tag 4 /CropBox [10 10 200 300] >>"},
      {8, "<< /Type /Page /Parent 2 0 R /Tag 5 /MediaBox [10 10 620 800] /Rotate 270 >>"},
  };
}

// PDF text on one line, single spaces.
std::string OneLine(const TPDFObject* object) {
  std::string out;
  for (char c : object->ToPDF()) {
    if (c == '\n') c = ' ';
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

TEST(PageTree, FindsPagesThroughIntermediateNodes) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(NestedTree(), "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_EQ(tree.PageCount(), 5);
  for (int n = 1; n <= 5; ++n) {
    ASSERT_NE(tree.FindPage(n), nullptr) << n;
    EXPECT_EQ(tree.FindPage(n)->GetInteger("Tag", 0), n);
  }
  EXPECT_EQ(tree.FindPage(0), nullptr);
  EXPECT_EQ(tree.FindPage(6), nullptr);
}

TEST(PageTree, SizesBoxesAndRotation) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(NestedTree(), "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_TRUE(tree.SelectPage(2));
  EXPECT_EQ(tree.PageWidth(), 595);  // inherited from the intermediate node
  EXPECT_EQ(tree.PageHeight(), 842);
  EXPECT_EQ(tree.HasPageBox(TPDFPageTree::MediaBox), 2);
  EXPECT_EQ(tree.PageBox(TPDFPageTree::TrimBox, 2), 595);  // falls back to the media box

  ASSERT_TRUE(tree.SelectPage(4));  // no media box anywhere: the default, set on the page
  EXPECT_EQ(tree.PageWidth(), 612);
  EXPECT_EQ(tree.PageHeight(), 792);
  EXPECT_NE(tree.SelectedPage()->GetValue("MediaBox"), nullptr);
  EXPECT_EQ(tree.HasPageBox(TPDFPageTree::CropBox), 1);
  EXPECT_EQ(tree.PageBox(TPDFPageTree::BleedBox, 3), 290);  // falls back to the crop box
  EXPECT_EQ(tree.PageBox(TPDFPageTree::CropBox, 1), 300);

  ASSERT_TRUE(tree.SelectPage(5));
  EXPECT_EQ(tree.PageRotation(), 270);
  tree.SetPageWidth(300);
  tree.SetPageHeight(400);
  EXPECT_EQ(tree.SelectedPage()->GetValue("MediaBox")->ToPDF(), "[ 0 0 300 400 ]");
  EXPECT_EQ(tree.SelectedPage()->GetValue("CropBox")->ToPDF(), "[ 0 0 300 400 ]");
  EXPECT_EQ(tree.PageWidth(), 300);
}

TEST(PageTree, KidsCycleAndParentLoopAreCut) {
  auto objects = NestedTree();
  objects[3] = "<< /Type /Pages /Kids [4 0 R 2 0 R 3 0 R 5 0 R] /Count 3 /Parent 3 0 R >>";
  objects[4] = "<< /Type /Page /Parent 4 0 R >>";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  EXPECT_NE(tree.FindPage(2), nullptr);
  ASSERT_TRUE(tree.SelectPage(1));
  EXPECT_EQ(tree.PageWidth(), 612);  // the /Parent loop ends the inheritance walk
  EXPECT_EQ(tree.FindPage(5), nullptr);  // /Count says 5, the walk finds 4 distinct pages
}

TEST(PageTree, InsertPagesAfterAPageInsideANode) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(NestedTree(), "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  tree.InsertPages(3, 2, 200, 100);  // after page 2, inside object 3
  EXPECT_EQ(tree.PageCount(), 7);
  EXPECT_EQ(tree.SelectedIndex(), 3);
  EXPECT_EQ(tree.PageWidth(), 200);
  EXPECT_EQ(tree.FindPage(5)->GetInteger("Tag", 0), 3);
  EXPECT_EQ(doc.Resolve(3, 0)->AsDictionary()->GetInteger("Count", 0), 5);
  EXPECT_EQ(tree.FindPage(3)->GetValue("Parent")->ToPDF(), "3 0 R");
  tree.InsertPages(8, 1, 10, 10);  // append at the end of the root
  EXPECT_EQ(tree.PageCount(), 8);
  EXPECT_EQ(tree.FindPage(8)->GetValue("Rotate")->ToPDF(), "0");

  const std::string saved = doc.WriteToString();
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(saved));
  EXPECT_EQ(again.PageTree().PageCount(), 8);
  ASSERT_TRUE(again.PageTree().SelectPage(4));
  EXPECT_EQ(again.PageTree().PageHeight(), 100);
}

TEST(PageTree, PagesAppendedToAnIndexedTreeAreFoundAsAfreshWalkFindsThem) {
  // Complete table: appending grows it; root /Count one too high: the table is walked again.
  for (const char* count : {"5", "6"}) {
    std::map<int, std::string> objects = NestedTree();
    objects[2] = std::string("<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] /Count ") + count + " >>";
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
    TPDFPageTree& tree = doc.PageTree();
    tree.IndexPages();
    const int before = tree.PageCount();
    tree.InsertPages(before + 1, 2, 300, 300);
    tree.InsertPages(before + 3, 1, 400, 400);
    if (before == 5) {
      EXPECT_EQ(tree.SelectedIndex(), 8);
      EXPECT_EQ(tree.PageWidth(), 400);
    }
    std::vector<TPDFDictionary*> pages, parents;
    for (int n = 1; n <= tree.PageCount(); ++n) {
      pages.push_back(tree.FindPage(n));
      parents.push_back(tree.ParentOf(n));
    }
    tree.ClearTable();
    tree.IndexPages();
    for (int n = 1; n <= tree.PageCount(); ++n) {
      EXPECT_EQ(tree.FindPage(n), pages[n - 1]) << count << " " << n;
      EXPECT_EQ(tree.ParentOf(n), parents[n - 1]) << count << " " << n;
    }
    EXPECT_EQ(tree.FindPage(5)->GetInteger("Tag", 0), 5);
  }
}

TEST(PageTree, MaterialiseInheritedAndXObjects) {
  TPDFDocument doc;
  auto objects = NestedTree();
  objects[3] = "<< /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 9 0 R >> >> /Rotate 90 >>";
  objects[9] = "<< /Type /Font >>";
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_TRUE(tree.SelectPage(1));
  EXPECT_EQ(tree.PageRotation(), 90);  // inherited, as viewers turn the page
  tree.MaterialiseInherited();
  TPDFDictionary* page = tree.SelectedPage();
  EXPECT_EQ(page->GetValue("Rotate")->ToPDF(), "90");
  TPDFDictionary* copied = page->GetDictionary("Resources");
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, doc.Resolve(3, 0)->AsDictionary()->GetDictionary("Resources"));  // a copy
  EXPECT_EQ(copied->GetDictionary("Font")->GetValue("F1")->ToPDF(), "9 0 R");
  tree.AddPageXObject("Im1", doc.Pool().NewIndRef(9, 0));
  tree.AddPageXObject("Im1", doc.Pool().NewIndRef(8, 0));
  EXPECT_EQ(copied->GetDictionary("XObject")->GetValue("Im1")->ToPDF(), "8 0 R");
}

// What is drawn on a page registers its fonts in the page's own resources: those must still hold
// what the page took from any height of the tree, or its own text loses its font.
TEST(PageTree, ResourcesAndRotationInheritedFromTheRootReachThePage) {
  TPDFDocument doc;
  auto objects = NestedTree();
  objects[2] = "<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] /Count 5 /Resources << /Font << /F1 9 0 R >> >> /Rotate 180 >>";
  objects[9] = "<< /Type /Font >>";
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
  TPDFPageTree& tree = doc.PageTree();
  for (int n : {2, 4}) {  // two levels down; right under the root
    ASSERT_TRUE(tree.SelectPage(n));
    EXPECT_EQ(tree.PageRotation(), 180) << n;
    TPDFDictionary* resources = tree.PageResources();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources, tree.SelectedPage()->GetDictionary("Resources")) << n;
    EXPECT_NE(resources, doc.Resolve(2, 0)->AsDictionary()->GetDictionary("Resources")) << n;
    tree.AddPageXObject("Im1", doc.Pool().NewIndRef(9, 0));
    EXPECT_EQ(OneLine(resources), "<< /Font << /F1 9 0 R >> /XObject << /Im1 9 0 R >> >>") << n;
  }
  EXPECT_EQ(doc.Resolve(2, 0)->AsDictionary()->GetDictionary("Resources")->GetValue("XObject"), nullptr);
}
