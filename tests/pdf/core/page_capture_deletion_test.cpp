/*
 * Tests removing pages from a loaded document and turning pages into form XObjects. Each test
 * builds a document as text in memory and loads it. It then changes the document with DeletePages,
 * RemoveSelectedPage, CapturePage or CaptureLeadingPages. Results are checked through the page
 * tree, through resolving objects by number and, in one case, by reloading the written output.
 * Several fixtures share images, forms or content streams between pages, so the tests check that a
 * shared object keeps its bytes while any remaining page still draws it.
 */
#include <gtest/gtest.h>

#include "merge_test_pdfs.h"
#include "pdf/core/document.h"
#include "pdf/core/filters.h"
#include "pdf/core/page_capture.h"
#include "pdf/core/page_deletion.h"

namespace veltrane::pdf {
namespace {

using testing::BuildPdf;
using testing::BuildPdfFromObjects;

// Puts the given dictionary entries before a /Length equal to the data's byte count, so each
// fixture's stream lengths are always right.
std::string Stream(const std::string& dict_entries, const std::string& data) {
  return "<< " + dict_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Three pages: page 1 draws image 5 (its own) and form 7, page 2 draws image 6,
// page 3 draws image 6 too. Form 7 draws image 8.
std::string ImagePdf() {
  // Objects 5, 6 and 8 share this 1×1 grey image dictionary and differ only in their one data
  // byte.
  const std::string image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";
  return BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 3 /Kids [ 3 0 R 4 0 R 9 0 R ] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Resources << /XObject << /Im1 5 0 R /Fm1 7 0 R >> >> >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Resources << /XObject << /Im2 6 0 R >> >> >>",
       Stream(image, "A"), Stream(image, "B"),
       Stream("/Type /XObject /Subtype /Form /BBox [ 0 0 1 1 ] /Resources << /XObject << /Im3 8 0 R >> >>", "/Im3 Do"),
       Stream(image, "C"),
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Resources << /XObject << /Im2 6 0 R /Fm1 7 0 R >> >> >>"},
      " /Root 1 0 R");
}

// Returns the raw, undecoded data of stream `number` at generation 0, or "?" when the object is
// missing or not a stream, so a wrong object shows up as a failed comparison.
std::string DataOf(TPDFDocument& doc, int number) {
  TPDFObject* object = doc.Resolve(number, 0);
  return object && object->AsStream() ? object->AsStream()->Data : "?";
}

// Each case is {first page, count, return value, pages left}. The return value is the number of
// pages left, or 0 when nothing was removed. A count that runs past the end is cut: 2,99 removes
// pages 2 and 3. A request covering every page (1,3) still leaves one page. A first page of 0 or
// past the end, and a count of 0 or less, change nothing.
TEST(DeletePages, RangesAndTheLastPageRule) {
  const std::string three = BuildPdf({{"P1", "P2", "P3"}});
  struct Case { int first, count, result, pages_left; };
  const Case cases[] = {
      {1, 3, 1, 1}, {2, 1, 2, 2}, {2, 99, 1, 1}, {0, 1, 0, 3}, {4, 1, 0, 3}, {1, 0, 0, 3}, {3, -1, 0, 3},
  };
  for (const auto& c : cases) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(three));
    EXPECT_EQ(DeletePages(doc, c.first, c.count), c.result) << c.first << "," << c.count;
    EXPECT_EQ(doc.PageTree().PageCount(), c.pages_left) << c.first << "," << c.count;
    // Whatever happens, the selection ends up on page 1.
    EXPECT_EQ(doc.PageTree().SelectedIndex(), 1);
  }
  TPDFDocument one;
  ASSERT_TRUE(one.LoadFromMemory(BuildPdf({{"only"}})));
  // A one-page document refuses deletion because its only page must stay.
  EXPECT_EQ(DeletePages(one, 1, 1), 0);
  EXPECT_EQ(one.PageTree().PageCount(), 1);
}

// Removing pages 2 and 3 of four returns 2. The callback runs twice, as many times as pages
// removed. The kept pages are renumbered, so the old page 4 is now page 2.
TEST(DeletePages, KeptPagesKeepTheirTextAndTheRestIsUnlinked) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(BuildPdf({{"P1", "P2", "P3", "P4"}})));
  int combined = 0;
  EXPECT_EQ(DeletePages(doc, 2, 2, [&](int) { ++combined; }), 2);
  EXPECT_EQ(combined, 2);
  ASSERT_EQ(doc.PageTree().PageCount(), 2);
  auto text_of = [&](int n) {
    return doc.PageTree().FindPage(n)->GetValue("Contents", true)->AsStream()->Decoded();
  };
  EXPECT_NE(text_of(1).find("(P1)"), std::string::npos);
  EXPECT_NE(text_of(2).find("(P4)"), std::string::npos);
  // The root's /Kids shrinks to the two kept pages, not just the page count.
  EXPECT_EQ(doc.Pages()->GetArray("Kids")->Count(), 2);
}

// Node 3 is treated as an intermediate node because it has /Kids. Removing page 2, the 200-wide
// page, therefore leaves widths 100 and 300 in order.
TEST(DeletePages, NumbersPagesUnderAnUntypedNodeAsThePageTreeDoes) {
  // The intermediate node holding pages 1 and 2 has /Kids but no /Type.
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 3 /Kids [ 3 0 R 6 0 R ] >>",
       "<< /Parent 2 0 R /Count 2 /Kids [ 4 0 R 5 0 R ] >>",
       "<< /Type /Page /Parent 3 0 R /MediaBox [ 0 0 100 100 ] >>",
       "<< /Type /Page /Parent 3 0 R /MediaBox [ 0 0 200 200 ] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 300 300 ] >>"},
      " /Root 1 0 R")));
  EXPECT_EQ(DeletePages(doc, 2, 1), 2);
  ASSERT_EQ(doc.PageTree().PageCount(), 2);
  const double widths[] = {100, 300};
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(doc.PageTree().SelectPage(n));
    EXPECT_EQ(doc.PageTree().PageWidth(), widths[n - 1]) << n;
  }
}

// Removing pages 1 and 2 leaves only the old page 3 (object 9). That page draws image 6 and form
// 7, and through form 7 image 8. Image 5 is the only one no kept page reaches: its data is
// replaced and its /Filter removed, while 6, 7 and 8 keep their bytes.
TEST(DeletePages, OnlyResourcesNoKeptPageUsesAreShrunk) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ImagePdf()));
  EXPECT_EQ(DeletePages(doc, 1, 2), 1);
  EXPECT_EQ(DataOf(doc, 5), "123");  // only page 1 used it
  EXPECT_EQ(DataOf(doc, 6), "B");    // page 3 uses it too
  EXPECT_EQ(DataOf(doc, 7), "/Im3 Do");
  EXPECT_EQ(DataOf(doc, 8), "C");    // drawn by a form that page 3 keeps
  EXPECT_EQ(doc.Resolve(5, 0)->AsStream()->Dict()->GetValue("Filter"), nullptr);
}

// Page 2 sits under the intermediate node 3, so removing it must lower that node's /Count as well
// as the root's.
TEST(RemoveSelectedPage, UnlinksAndLowersCountsUpToTheRoot) {
  // Root with an intermediate node holding pages 1 and 2, then page 3.
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 3 /Kids [ 3 0 R 6 0 R ] >>",
       "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [ 4 0 R 5 0 R ] >>",
       "<< /Type /Page /Parent 3 0 R /MediaBox [ 0 0 100 100 ] >>",
       "<< /Type /Page /Parent 3 0 R /MediaBox [ 0 0 200 200 ] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 300 300 ] >>"},
      " /Root 1 0 R")));
  ASSERT_TRUE(doc.PageTree().SelectPage(2));
  ASSERT_TRUE(RemoveSelectedPage(doc));
  EXPECT_EQ(doc.PageTree().PageCount(), 2);
  // Node 3's /Count drops from 2 to 1.
  EXPECT_EQ(doc.Resolve(3, 0)->AsDictionary()->GetInteger("Count", 0), 1);
  ASSERT_TRUE(doc.PageTree().SelectPage(2));
  // The old page 3, 300 wide, is now page 2.
  EXPECT_EQ(doc.PageTree().PageWidth(), 300);
}

// Page 1 has /Rotate 90 and two content streams, objects 4 and 6. Its /Resources come only from
// the page root.
TEST(CapturePage, QuarterTurnedLetterPage) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 2 /Kids [ 3 0 R 5 0 R ] /Resources << /ProcSet [ /PDF ] >> >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Rotate 90 /Contents [ 4 0 R 6 0 R ] "
       "/Group << /S /Transparency >> >>",
       Stream("", "0 0 m 10 10 l S"),
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] >>",
       Stream("", "1 0 0 RG")},
      " /Root 1 0 R")));
  ASSERT_TRUE(doc.PageTree().SelectPage(1));
  auto captured = CapturePage(doc, 12, CapturedPageName("seed"));
  ASSERT_TRUE(captured);
  // CapturedPageName("seed") gives a 14-character name that starts with the same six letters that
  // the explicit names in later tests use.
  EXPECT_EQ(captured->name.size(), 14u);
  EXPECT_EQ(captured->name.rfind("QQAPXO", 0), 0u);
  // The quarter turn exchanges the sides: 612×792 becomes 792 wide and 612 high.
  EXPECT_EQ(captured->box.width, 792);
  EXPECT_EQ(captured->box.height, 612);
  TPDFStream* form = captured->form->Resolve()->AsStream();
  ASSERT_NE(form, nullptr);
  std::string keys;
  for (int i = 0; i < form->Dict()->EntryCount(); ++i) keys += "/" + form->Dict()->EntryAt(i).first->Value;
  // The form dictionary has its keys in this exact order, ending with the /Group copied from the
  // page.
  EXPECT_EQ(keys, "/Length/Matrix/Type/Subtype/FormType/BBox/Resources/Filter/Group");
  // For a 90-degree turn the matrix rotates and then moves up by the media box's width of 612.
  EXPECT_EQ(form->Dict()->GetValue("Matrix")->ToPDF(), "[ 0 -1 1 0 0 612 ]");
  EXPECT_EQ(form->Dict()->GetValue("Filter")->ToPDF(), "[ /FlateDecode ]");
  // The two content streams are joined with a newline and stored deflated.
  EXPECT_EQ(form->Decoded(), "0 0 m 10 10 l S\n1 0 0 RG");
  // The inherited resources were materialised on the page and are shared by the form.
  EXPECT_EQ(form->Dict()->GetValue("Resources"), doc.PageTree().SelectedPage()->GetValue("Resources"));
  // Capturing empties page 1's first content stream.
  EXPECT_EQ(doc.Resolve(4, 0)->AsStream()->Data, "");
}

// Page 1 has a 100×200 crop box at (10,20) and /Rotate -90. Page 2's /MediaBox holds a string, so
// it has no usable box.
TEST(CapturePage, CropBoxOptionAndUnusableBoxes) {
  const std::string pdf = BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [ 3 0 R 4 0 R ] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 600 800 ] /CropBox [ 10 20 110 220 ] /Rotate -90 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 600 (x) ] >>"},
      " /Root 1 0 R");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(pdf));
  ASSERT_TRUE(doc.PageTree().SelectPage(1));
  auto crop = CapturePage(doc, 1, "QQAPXO00000001");
  ASSERT_TRUE(crop);
  // The turn exchanges the crop box's sides: 100×200 becomes 200 wide. The offsets are the crop
  // box's lower-left corner.
  EXPECT_EQ(crop->box.width, 200);  // turned: height and width exchanged
  EXPECT_EQ(crop->box.x_offset, 10);
  EXPECT_EQ(crop->box.y_offset, 20);
  EXPECT_EQ(crop->form->Resolve()->AsStream()->Dict()->GetValue("Matrix")->ToPDF(), "[ 0 1 -1 0 230 10 ]");
  ASSERT_TRUE(doc.PageTree().SelectPage(2));
  // With no usable box, the capture yields nothing.
  EXPECT_FALSE(CapturePage(doc, 0, "QQAPXO00000002"));
}

// Each case gives page 1 one content stream under a different filter. Only a single /FlateDecode,
// named in full or as /Fl, with no /DecodeParms, keeps its bytes, including the trailing newline.
// With a predictor, with hex data whose decoded bytes must equal `drawn`, or with no filter, the
// content is deflated anew.
TEST(CapturePage, ASingleDeflatedStreamKeepsItsBytesOthersAreDeflatedAnew) {
  const std::string drawn = "0 0 m 50 50 l S";
  // A trailing end of line after the deflated data tells kept bytes from bytes deflated anew.
  const std::string deflated = Deflate(drawn) + "\n";
  struct Case {
    const char* filter;
    std::string data;
    bool kept;
  };
  const Case cases[] = {
      {"/Filter /FlateDecode", deflated, true},
      {"/Filter [ /Fl ]", deflated, true},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 1 >>", deflated, false},
      {"/Filter [ /ASCIIHexDecode ]", "30 20 30 20 6D 20 35 30 20 35 30 20 6C 20 53>", false},
      {"", drawn, false},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(BuildPdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [ 3 0 R 5 0 R ] >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R >>", Stream(c.filter, c.data),
         "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] >>"},
        " /Root 1 0 R")));
    ASSERT_TRUE(doc.PageTree().SelectPage(1));
    auto captured = CapturePage(doc, 0, "QQAPXO00000001");
    ASSERT_TRUE(captured) << c.filter;
    TPDFStream* form = captured->form->Resolve()->AsStream();
    // In every case the form decodes to the same text and carries only [ /FlateDecode ].
    EXPECT_EQ(form->Decoded(), drawn) << c.filter;
    EXPECT_EQ(form->Dict()->GetValue("Filter")->ToPDF(), "[ /FlateDecode ]") << c.filter;
    EXPECT_EQ(form->Dict()->GetValue("DecodeParms"), nullptr) << c.filter;
    EXPECT_EQ(form->Data == c.data, c.kept) << c.filter;
    // /Length must match the stored bytes whether they were kept or deflated anew.
    EXPECT_EQ(form->Dict()->GetInteger("Length", -1), static_cast<int64_t>(form->Data.size())) << c.filter;
    TPDFStream* page_stream = doc.Resolve(4, 0)->AsStream();
    // The page's stream is emptied and loses its /Filter, so the emptied stream is not read as
    // deflated data.
    EXPECT_EQ(page_stream->Data, "") << c.filter;
    EXPECT_EQ(page_stream->Dict()->GetValue("Filter"), nullptr) << c.filter;
  }
}

// Root: [ node 3 (pages A, B), page C, node 6 (pages D, E) ].
std::string NestedFivePages() {
  // Builds a page dictionary from its parent reference, content reference and media box.
  auto page = [](const std::string& parent, const std::string& contents, const std::string& box) {
    return "<< /Type /Page /Parent " + parent + " /MediaBox " + box + " /Contents " + contents + " >>";
  };
  return BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 5 /Kids [ 3 0 R 11 0 R 6 0 R ] >>",
       "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [ 4 0 R 5 0 R ] >>",
       page("3 0 R", "7 0 R", "[ 0 0 100 100 ]"), page("3 0 R", "8 0 R", "[ 0 0 200 200 ]"),
       "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [ 12 0 R 13 0 R ] >>",
       Stream("", "(A) Tj"), Stream("", "(B) Tj"), Stream("", "(C) Tj"), Stream("", "(D) Tj"),
       page("2 0 R", "9 0 R", "[ 0 0 300 (x) ]"), page("6 0 R", "10 0 R", "[ 0 0 400 400 ]"),
       page("6 0 R", "14 0 R", "[ 0 0 500 500 ]"), Stream("", "(E) Tj")},
      " /Root 1 0 R");
}

// Capturing the first four of five pages returns one entry per page, in page order. Page C has no
// usable box, so its entry is empty.
TEST(CaptureLeadingPages, CapturesInPageOrderAndUnlinksThemInOnePass) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(NestedFivePages()));
  int names = 0;
  auto next_name = [&] { return "QQAPXO0000000" + std::to_string(++names); };
  auto captured = CaptureLeadingPages(doc, 4, 0, next_name);
  ASSERT_EQ(captured.size(), 4u);
  const char* texts[] = {"(A) Tj", "(B) Tj", nullptr, "(D) Tj"};  // page C has no usable box
  for (int i = 0; i < 4; ++i) {
    if (texts[i] == nullptr) {
      EXPECT_FALSE(captured[i]);
      continue;
    }
    ASSERT_TRUE(captured[i]) << i;
    // D gets the fourth name even though C produced no form.
    EXPECT_EQ(captured[i]->name, "QQAPXO0000000" + std::to_string(i + 1));
    EXPECT_EQ(captured[i]->form->Resolve()->AsStream()->Decoded(), texts[i]);
    // The fixture's widths are 100, 200, 400: entry i is 100·(i+1) wide, so D at index 3 is 400.
    EXPECT_EQ(captured[i]->box.width, 100 * (i + 1));
  }
  TPDFPageTree& tree = doc.PageTree();
  EXPECT_EQ(tree.PageCount(), 1);
  // Only E is left, and it is selected with its width of 500.
  EXPECT_EQ(tree.SelectedIndex(), 1);
  EXPECT_EQ(tree.PageWidth(), 500);
  // Both intermediate nodes stay in the root's /Kids, even though node 3 is now empty.
  EXPECT_EQ(doc.Pages()->GetArray("Kids")->ToPDF(), "[ 3 0 R 6 0 R ]");
  EXPECT_EQ(doc.Resolve(3, 0)->AsDictionary()->GetInteger("Count", -1), 0);
  EXPECT_EQ(doc.Resolve(3, 0)->AsDictionary()->GetArray("Kids")->Count(), 0);
  // Node 6 lost D and now counts only E.
  EXPECT_EQ(doc.Resolve(6, 0)->AsDictionary()->GetInteger("Count", -1), 1);
  EXPECT_EQ(doc.Resolve(9, 0)->AsStream()->Data, "");  // taken even without a form

  TPDFDocument again;
  // The written output reloads with the one remaining page.
  ASSERT_TRUE(again.LoadFromMemory(doc.WriteToString()));
  EXPECT_EQ(again.PageTree().PageCount(), 1);
}

// Pages 1 and 3 draw the same deflated stream 5, pages 2 and 4 the plain stream 6 (page 4 after
// a stream of its own): a page that stays, or is captured later, keeps what it draws.
std::string SharedContentPages() {
  // Builds a 100×100 page under the root that draws the given /Contents value.
  auto page = [](const std::string& contents) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents " + contents + " >>";
  };
  return BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 4 /Kids [ 3 0 R 4 0 R 7 0 R 8 0 R ] >>",
       page("5 0 R"), page("[ 6 0 R ]"), Stream("/Filter /FlateDecode", Deflate("(one) Tj")), Stream("", "(two) Tj"),
       page("5 0 R"), page("[ 9 0 R 6 0 R ]"), Stream("", "(four) Tj")},
      " /Root 1 0 R");
}

// Removing page 1 or page 2 alone leaves 3 pages. Page 3 still draws stream 5 and page 4 still
// draws stream 6, so both streams keep their text.
TEST(SharedContent, DeletingAPageLeavesTheStreamOfAKeptPage) {
  for (int first : {1, 2}) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(SharedContentPages()));
    ASSERT_EQ(DeletePages(doc, first, 1), 3);
    EXPECT_EQ(doc.Resolve(5, 0)->AsStream()->Decoded(), "(one) Tj") << first;
    EXPECT_EQ(doc.Resolve(6, 0)->AsStream()->Decoded(), "(two) Tj") << first;
  }
  TPDFDocument doc;  // both users gone: the stream goes too
  ASSERT_TRUE(doc.LoadFromMemory(SharedContentPages()));
  // Removing pages 1 to 3 leaves only page 4. Stream 5 then has no user left and is emptied, while
  // stream 6 stays.
  ASSERT_EQ(DeletePages(doc, 1, 3), 1);
  EXPECT_EQ(doc.Resolve(5, 0)->AsStream()->Data, "");
  EXPECT_EQ(doc.Resolve(6, 0)->AsStream()->Decoded(), "(two) Tj");
}

// All three captures get the same fixed name here. Page 3's capture still receives "(one) Tj" even
// though page 1's capture already took stream 5.
TEST(SharedContent, EveryCaptureGetsTheSharedStreamAndAKeptPageKeepsIt) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(SharedContentPages()));
  auto captured = CaptureLeadingPages(doc, 3, 0, [] { return std::string("QQAPXO00000000"); });
  ASSERT_EQ(captured.size(), 3u);
  const char* texts[] = {"(one) Tj", "(two) Tj", "(one) Tj"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(captured[i]) << i;
    EXPECT_EQ(captured[i]->form->Resolve()->AsStream()->Decoded(), texts[i]) << i;
  }
  // Stream 5 is emptied only once page 3, its last user, has been captured.
  EXPECT_EQ(doc.Resolve(5, 0)->AsStream()->Data, "");  // its last user was captured
  EXPECT_EQ(doc.Resolve(6, 0)->AsStream()->Decoded(), "(two) Tj");  // page 4 stays
}

// A count of 0, of every page (5), of more pages than exist (6), or a negative count returns no
// entries. The document is left untouched, and page A's stream still holds its text.
TEST(CaptureLeadingPages, OnePageMustStay) {
  for (int count : {0, 5, 6, -1}) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromMemory(NestedFivePages()));
    EXPECT_TRUE(CaptureLeadingPages(doc, count, 0, [] { return std::string("QQAPXO00000000"); }).empty());
    EXPECT_EQ(doc.PageTree().PageCount(), 5);
    EXPECT_EQ(doc.Resolve(7, 0)->AsStream()->Data, "(A) Tj");
  }
}

}  // namespace
}  // namespace veltrane::pdf
