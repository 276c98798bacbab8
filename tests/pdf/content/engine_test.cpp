/*
 * Tests the engine's document bookkeeping through its public calls: the default document, IDs that
 * belong to one document only, unit and origin conversion of page boxes, page creation and
 * selection, outlines, viewer and open-action entries, links and document information. Most checks
 * save the document with Saved and read the written objects back, and hand-made PDFs from MakePDF
 * give known page boxes. Most calls report success as 1 and refusal as 0. A refused page size or
 * version leaves the earlier value in place.
 */
#include "pdf/content/engine.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/support/saved_pdf.h"

namespace veltrane::pdf {
namespace {

using veltrane::testing::Saved;
using veltrane::testing::TempFolder;

TEST(Engine, StartsWithOneDefaultDocument) {
  TPDFEngine engine;
  EXPECT_EQ(engine.DocumentCount(), 1);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.SelectedPage(), 1);
  EXPECT_DOUBLE_EQ(engine.PageWidth(), 612);
  // Information 0 is the version, and entries 5 and 6 start out equal.
  EXPECT_EQ(engine.GetInformation(0), "1.4");
  EXPECT_EQ(engine.GetInformation(6), "KO-RA (https://veltrane.example)");
  EXPECT_EQ(engine.GetInformation(5), engine.GetInformation(6));
  // A PDF date is D: and 14 digits, then Z or an hours'minutes' offset.
  const std::regex date(R"(D:\d{14}(Z|[+-]\d\d'\d\d'))");
  EXPECT_TRUE(std::regex_match(engine.GetInformation(7), date)) << engine.GetInformation(7);
  EXPECT_EQ(engine.GetInformation(7), engine.GetInformation(8));
  // The last remaining document cannot be removed.
  EXPECT_EQ(engine.RemoveDocument(engine.SelectedDocument()), 0);
}

TEST(Engine, RefusesForeignAndUnknownIds) {
  TPDFEngine engine;
  const int first = engine.SelectedDocument();
  const int outline = engine.NewStaticOutline(0, "Chapter");
  ASSERT_NE(outline, 0);
  std::istringstream in(testing::MakePDF({"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                          "<< /Type /Page /Parent 2 0 R >>"}));
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  const int second = engine.SelectedDocument();
  EXPECT_NE(second, first);
  // The outline belongs to the first document; a document ID is not an outline ID.
  for (int id : {outline, second, 0, -5, 123456}) {
    EXPECT_EQ(engine.GetNextOutline(id), 0) << id;
    EXPECT_EQ(engine.RemoveOutline(id), 0) << id;
    EXPECT_EQ(engine.SetOutlineDestination(id, 1, 0), 0) << id;
  }
  // An outline of another document is refused as a parent, and also as a document ID.
  EXPECT_EQ(engine.NewStaticOutline(outline, "child"), 0);
  EXPECT_EQ(engine.SelectDocument(outline), 0);
  EXPECT_EQ(engine.SelectDocument(999), 0);
  EXPECT_EQ(engine.SelectedDocument(), second);

  std::istringstream junk("not a pdf");
  // Failed loads add no document, so the count stays 2.
  EXPECT_EQ(engine.LoadFromStream(junk), 0);
  EXPECT_EQ(engine.LoadFromFile("/nonexistent/file.pdf"), 0);
  EXPECT_EQ(engine.DocumentCount(), 2);

  // Removing the selected document selects the one before it; its IDs die with it.
  EXPECT_EQ(engine.SelectDocument(first), 1);
  // The outline's ID works again once its own document is selected, and only once.
  EXPECT_EQ(engine.RemoveOutline(outline), 1);
  EXPECT_EQ(engine.RemoveOutline(outline), 0);
  EXPECT_EQ(engine.SelectDocument(second), 1);
  EXPECT_EQ(engine.RemoveDocument(second), 1);
  EXPECT_EQ(engine.SelectedDocument(), first);
  EXPECT_EQ(engine.SelectDocument(second), 0);
}

TEST(Engine, UnitsOriginAndPageBoxes) {
  // The page inherits the 595 x 842 media box from /Pages, and its trim box has its corners
  // swapped.
  std::istringstream in(testing::MakePDF(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>",
       "<< /Type /Page /Parent 2 0 R /TrimBox [585 832 10 10] >>"}));
  TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  EXPECT_DOUBLE_EQ(engine.PageWidth(), 595);
  // From the cases: box 1 is the media box, box 2 falls back to it, and box 4 is the trim box.
  // Dimension 0 is left, 1 top, 2 width, 3 height and 4 right; anything else gives 0.
  struct Case {
    int units, origin, box, dim;
    double expected;
  } cases[] = {
      {0, 0, 2, 1, 842},          // no crop box: the media box top
      {0, 0, 4, 0, 10},           // corners ordered before use
      {0, 0, 4, 2, 575},
      {0, 1, 4, 1, 10},           // top measured from the top edge
      {0, 2, 4, 4, 10},           // right measured from the right edge
      {0, 0, 6, 0, 0},            // no such box
      {0, 0, 1, 6, 0},            // no such dimension
      {2, 0, 1, 2, 595.0 / 72},   // inches
      {5, 7, 1, 3, 842},          // unknown units and origin mean points, bottom left
  };
  for (const auto& c : cases) {
    engine.SetMeasurementUnits(c.units);
    engine.SetOrigin(c.origin);
    EXPECT_NEAR(engine.GetPageBox(c.box, c.dim), c.expected, 1e-9)
        << c.units << " " << c.origin << " " << c.box << " " << c.dim;
  }
  // Origin 7 was not kept, so the origin reads 0.
  EXPECT_EQ(engine.GetOrigin(), 0);
  engine.SetMeasurementUnits(1);
  // In millimetres: 595 * 25.4 / 72 = 209.9027...
  EXPECT_NEAR(engine.PageWidth(), 209.90277777777777, 1e-9);
}

TEST(Engine, PagesGrowOnlyByValidRequests) {
  TPDFEngine engine;
  // A count of 100000 is refused along with zero and negative counts.
  for (int bad : {0, -1, 100000}) EXPECT_EQ(engine.NewPages(bad), 0) << bad;
  // A zero width is refused. On success both calls return the new page count, 3 then 4.
  EXPECT_EQ(engine.NewPages2(1, 0, 100), 0);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.NewPages(2), 3);
  EXPECT_EQ(engine.NewPages2(1, 300, 400), 4);
  EXPECT_EQ(engine.SelectPage(0), 0);
  EXPECT_EQ(engine.SelectPage(5), 0);
  EXPECT_EQ(engine.SelectPage(4), 1);
  // Reselecting the current page still returns 1.
  EXPECT_EQ(engine.SelectPage(4), 1);
  EXPECT_DOUBLE_EQ(engine.PageHeight(), 400);
  engine.SetMeasurementUnits(1);
  EXPECT_EQ(engine.SetPageDimensions(210, 297), 1);
  EXPECT_NEAR(engine.PageWidth(), 210, 1e-9);
  // A negative width is refused and the 210 mm width stays.
  EXPECT_EQ(engine.SetPageDimensions(-1, 297), 0);
  EXPECT_NEAR(engine.PageWidth(), 210, 1e-9);
  engine.IndexPages();
  EXPECT_EQ(engine.SelectPage(2), 1);
  // Page 2 still has its 612-point width after page 4 is resized: 215.9 mm * 72 / 25.4 = 612.
  EXPECT_DOUBLE_EQ(engine.GetPageBox(1, 2) * 72 / 25.4, 612);
}

TEST(Engine, OutlineLinksAndDestinations) {
  TempFolder folder;
  TPDFEngine engine;
  engine.NewPages(2);
  const int a = engine.NewStaticOutline(0, "Chapter");
  const int b = engine.NewStaticOutline(0, "\xDC" "bersicht");
  const int child = engine.NewStaticOutline(a, "Section");
  EXPECT_EQ(engine.GetFirstOutline(), a);
  EXPECT_EQ(engine.GetNextOutline(a), b);
  EXPECT_EQ(engine.GetNextOutline(b), 0);
  EXPECT_EQ(engine.GetFirstChildOutline(a), child);
  EXPECT_EQ(engine.GetOutlineTitleUtf8(b), "\xC3\x9C" "bersicht");
  // Zoom -1 is written as /Fit and 150 as 1.5, while 1601 and -3 are refused.
  EXPECT_EQ(engine.SetOutlineDestinationZoom(a, 3, 0, -1), 1);
  EXPECT_EQ(engine.SetOutlineDestinationZoom(b, 2, 100, 150), 1);
  EXPECT_EQ(engine.SetOutlineDestinationZoom(b, 2, 100, 1601), 0);
  EXPECT_EQ(engine.SetOutlineDestinationZoom(b, 2, 100, -3), 0);
  // The document has three pages, so page 9 is refused.
  EXPECT_EQ(engine.SetOutlineDestination(child, 9, 0), 0);
  EXPECT_EQ(engine.GetOutlineDestinationPage(a), 3);
  EXPECT_EQ(engine.GetOutlineDestinationPage(b), 2);

  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  TPDFPageTree& pages = saved.doc().PageTree();
  const std::string page2 = std::to_string(pages.FindPage(2)->Number);
  const std::string page3 = std::to_string(pages.FindPage(3)->Number);
  TPDFDictionary* root = saved.doc().Catalog()->GetDictionary("Outlines");
  ASSERT_NE(root, nullptr);
  // Count 3 covers both top-level outlines and the child.
  EXPECT_EQ(root->GetInteger("Count", 0), 3);
  TPDFDictionary* first = root->GetDictionary("First");
  TPDFDictionary* second = first->GetDictionary("Next");
  EXPECT_EQ(Saved::Flat(first->GetValue("Dest")->ToPDF()), "[ " + page3 + " 0 R /Fit ]");
  EXPECT_EQ(Saved::Flat(second->GetValue("Dest")->ToPDF()), "[ " + page2 + " 0 R /XYZ 0 100 1.5 ]");
  // The first outline's Count of 1 is its one child.
  EXPECT_EQ(first->GetInteger("Count", 0), 1);
  // Prev resolves to the same loaded object as First.
  EXPECT_EQ(second->GetDictionary("Prev"), first);
  EXPECT_EQ(root->GetDictionary("Last"), second);
}

TEST(Engine, ViewerEntriesRefuseOutOfRangeValues) {
  TempFolder folder;
  TPDFEngine engine;
  // Of these, only index 7 with 2 and index 6 with 1 are accepted, and they give the two entries
  // checked below.
  EXPECT_EQ(engine.SetViewerPreferences(6, 2), 0);
  EXPECT_EQ(engine.SetViewerPreferences(0, 1), 0);
  EXPECT_EQ(engine.SetViewerPreferences(8, 1), 0);
  EXPECT_EQ(engine.SetViewerPreferences(7, 2), 1);
  EXPECT_EQ(engine.SetViewerPreferences(6, 1), 1);
  // Mode 9 is accepted and saved as /UseNone.
  EXPECT_EQ(engine.SetPageMode(9), 1);
  // There is no page 2, and zoom 1601 is refused.
  EXPECT_EQ(engine.SetOpenActionDestination(2, 0), 0);
  EXPECT_EQ(engine.SetOpenActionDestination(1, 1601), 0);
  EXPECT_EQ(engine.SetOpenActionJavaScript("app.alert('\x80 10');"), 1);
  EXPECT_EQ(engine.GetOpenActionJavaScript(), "app.alert('\x80 10');");
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.Catalog("PageMode"), "/UseNone");
  EXPECT_EQ(saved.Catalog("ViewerPreferences"),
            "<< /NonFullScreenPageMode /UseThumbs /DisplayDocTitle true >>");
  // The euro sign is stored in PDFDocEncoding (A0).
  EXPECT_EQ(saved.Catalog("OpenAction"),
            "<< /Type /Action /S /JavaScript /JS (app.alert\\('\xA0 10'\\);) >>");
}

TEST(Engine, OpenPageAndOpenScriptKeepEachOther) {
  TempFolder folder;
  TPDFEngine engine;
  engine.NewPages(1);
  // The page jump is set before the script, yet the saved action runs the script first and jumps
  // in its /Next.
  ASSERT_EQ(engine.SetOpenActionDestination(2, -1), 1);
  ASSERT_EQ(engine.SetOpenActionJavaScript("fill();"), 1);
  EXPECT_EQ(engine.GetOpenActionJavaScript(), "fill();");
  {
    Saved saved(engine, folder, "script_first.pdf");
    const std::string action = saved.Catalog("OpenAction");
    EXPECT_EQ(action.rfind(R"x(<< /Type /Action /S /JavaScript /JS (fill\(\);) /Next << /Type /Action /S /GoTo /D [ )x", 0), 0u)
        << action;
  }
  // A new page replaces the old one; the script stays, run after the jump.
  ASSERT_EQ(engine.SetOpenActionDestination(1, -1), 1);
  EXPECT_EQ(engine.GetOpenActionJavaScript(), "fill();");
  // A new script replaces the old one rather than adding to it.
  ASSERT_EQ(engine.SetOpenActionJavaScript("fill();more();"), 1);
  Saved saved(engine, folder, "jump_kept.pdf");
  const std::string action = saved.Catalog("OpenAction");
  EXPECT_NE(action.find(R"x(/JS (fill\(\);more\(\);) /Next << /Type /Action /S /GoTo)x"), std::string::npos) << action;
  EXPECT_EQ(action.find(R"x((fill\(\);))x"), std::string::npos) << action;
}

TEST(Engine, LinkAnnotationsOnTheSelectedPage) {
  TempFolder folder;
  TPDFEngine engine;
  engine.NewPages(1);
  engine.SelectPage(1);
  engine.SetOrigin(1);  // top left: y is measured down from 792
  // Rect [10 772 110 742]: x runs from 10 to 110, and y from 792 - 20 = 772 down to 772 - 30 =
  // 742.
  EXPECT_EQ(engine.AddLinkToPage(10, 20, 100, 30, 2, 0, 1), 1);
  EXPECT_EQ(engine.AddLinkToPage(10, 20, 100, 30, 7, 0, 1), 1);  // no page 7: nothing added
  EXPECT_EQ(engine.AddLinkToWeb(0, 0, 50, 10, "https://example.org/a(b)", 0), 1);
  // Page 0 is refused, and page 3 is written as index 2 in the remote destination.
  EXPECT_EQ(engine.AddLinkToFile(0, 0, 50, 10, "other.pdf", 0, 0, 1, 0), 0);
  EXPECT_EQ(engine.AddLinkToFile(0, 0, 50, 10, "other.pdf", 3, 0, 1, 0), 1);
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  TPDFDictionary* page = saved.doc().PageTree().FindPage(1);
  TPDFArray* annots = page->GetArray("Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->Count(), 3);
  const std::string page2 = std::to_string(saved.doc().PageTree().FindPage(2)->Number);
  auto annot = [&](int i) { return Saved::Flat(annots->GetResolved(i)->ToPDF()); };
  EXPECT_EQ(annot(0),
            "<< /Type /Annot /Subtype /Link /Rect [ 10 772 110 742 ] /Border [ 0 0 1 ] /A << "
            "/Type /Action /S /GoTo /D [ " + page2 + " 0 R /XYZ 0 792 0 ] >> >>");
  // Parentheses in the URL are escaped in the string.
  EXPECT_NE(annot(1).find("/S /URI /URI (https://example.org/a\\(b\\)) >>"), std::string::npos)
      << annot(1);
  EXPECT_NE(annot(2).find("/S /GoToR /F (other.pdf) /NewWindow true /D [ 2 /XYZ 0 792 0 ]"),
            std::string::npos)
      << annot(2);
}

TEST(Engine, InformationByIndexAndCustomKeys) {
  TempFolder folder;
  TPDFEngine engine;
  // Version 1.7 is refused, while 1.5 is accepted and saved.
  EXPECT_EQ(engine.SetInformation(0, "1.7"), 0);
  EXPECT_EQ(engine.GetInformation(0), "1.4");
  EXPECT_EQ(engine.SetInformation(0, "1.5"), 1);
  // Index 7 is refused with 202, and the next success resets the error code to 0.
  EXPECT_EQ(engine.SetInformation(7, "x"), 0);
  EXPECT_EQ(engine.LastErrorCode(), 202);
  EXPECT_EQ(engine.SetInformation(2, "\x80 and \xA0"), 1);
  EXPECT_EQ(engine.LastErrorCode(), 0);
  EXPECT_EQ(engine.GetInformation(2), "\x80 and \xA0");
  EXPECT_EQ(engine.SetInformation(3, TPDFEngine::ToPDFUnicode(u"\u03A9 ok")), 1);
  EXPECT_EQ(engine.GetInformationUtf8(3), "\xCE\xA9 ok");
  // Read back as UTF-8 the Unicode value survives, while the plain getter shows ? for the
  // character it cannot give.
  EXPECT_EQ(engine.GetInformation(3), "? ok");
  // An empty value clears the entry.
  EXPECT_EQ(engine.SetInformation(3, ""), 1);
  EXPECT_EQ(engine.GetInformation(3), "");
  EXPECT_EQ(engine.GetInformation(9), "");

  // Standard keys are not custom: Title is refused and Producer reads empty.
  EXPECT_EQ(engine.SetCustomInformation("Title", "x"), 0);
  EXPECT_EQ(engine.GetCustomInformation("Producer"), "");
  EXPECT_EQ(engine.SetCustomInformation("Department", "Sales"), 1);
  EXPECT_EQ(engine.GetCustomInformation("Department"), "Sales");
  // Setting an empty value removes the custom key, so no /Department is saved.
  EXPECT_EQ(engine.SetCustomInformation("Department", ""), 1);
  EXPECT_EQ(engine.GetCustomInformation("Department"), "");

  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.doc().Version(), "1.5");
  TPDFDictionary* info = saved.doc().InfoDict();
  EXPECT_EQ(info->IndexOf("Department"), -1);
  EXPECT_EQ(info->IndexOf("Subject"), -1);
  EXPECT_EQ(info->GetText("Title"), "\xA0 and \x9A");
}

}  // namespace
}  // namespace veltrane::pdf
