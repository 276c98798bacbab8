/*
 * Tests MergeDocumentInto, which appends a source document's pages to a target and renumbers the
 * copied objects above the target's highest object number. It also joins page labels, AcroForm
 * fields, optional content groups and name trees. A field whose name clashes gets a suffixed name.
 * With forms turned off, only what the pages draw is copied. Merging a document into itself is
 * refused and leaves it unchanged. Each merged result is checked through the page tree and
 * catalog, or by saving and reloading it.
 */
#include "pdf/core/document_merge.h"

#include <gtest/gtest.h>

#include "merge_test_pdfs.h"
#include "pdf/core/document.h"
#include "pdf/core/page_labels.h"

namespace veltrane::pdf {
namespace {

using testing::BuildPdf;
using testing::BuildPdfFromObjects;

// Returns the decoded /Contents stream of a page, counted from 1. Returns "" if the page is
// missing or /Contents is not a single stream, for example an array.
std::string PageText(TPDFDocument& doc, int page) {
  TPDFDictionary* dict = doc.PageTree().FindPage(page);
  TPDFObject* contents = dict ? dict->GetValue("Contents", true) : nullptr;
  return contents && contents->AsStream() ? contents->AsStream()->Decoded() : "";
}

TEST(MergeDocument, PagesFollowAndSameNamedFieldsStayApart) {
  TPDFDocument target, source;
  ASSERT_TRUE(target.LoadFromMemory(BuildPdf({{"T1", "T2"}, {"name"}})));
  ASSERT_TRUE(source.LoadFromMemory(BuildPdf({{"S1", "S2", "S3"}, {"name"}, true, false, true})));
  WritePageLabels(source, {{0, 'R', "S-", 1}});
  // Taken before the merge: the checks below find copied source object n at n + shift.
  const int shift = target.HighestObjectNumber();
  ASSERT_TRUE(MergeDocumentInto(target, source, 0));
  // The unlabelled target keeps its page numbers; the source its labels.
  const std::vector<PageLabelRange> labels = {{0, 'D', "", 1}, {2, 'R', "S-", 1}};
  EXPECT_EQ(ReadPageLabels(target), labels);

  ASSERT_EQ(target.PageTree().PageCount(), 5);
  const char* expected[] = {"(T1)", "(T2)", "(S1)", "(S2)", "(S3)"};
  for (int i = 0; i < 5; ++i) EXPECT_NE(PageText(target, i + 1).find(expected[i]), std::string::npos) << i;
  // Inherited media box materialised on the appended pages; their font shifted.
  ASSERT_TRUE(target.PageTree().SelectPage(3));
  EXPECT_EQ(target.PageTree().PageWidth(), 595);
  EXPECT_EQ(target.PageTree().FindPage(3)->GetDictionary("Resources")->GetDictionary("Font")->GetValue("F1")->ToPDF(),
            std::to_string(3 + shift) + " 0 R");
  // The copied page's /Parent now points at the target's page tree node, object 2.
  EXPECT_EQ(target.Resolve(2 + shift, 0)->AsDictionary()->GetValue("Parent")->ToPDF(), "2 0 R");

  TPDFArray* fields = target.Catalog()->GetDictionary("AcroForm")->GetArray("Fields");
  ASSERT_EQ(fields->Count(), 2);
  const std::string first = fields->GetResolved(0)->AsDictionary()->GetText("T");
  const std::string second = fields->GetResolved(1)->AsDictionary()->GetText("T");
  EXPECT_EQ(first, "name");
  // The renamed field is "name", "_VERE_" and 32 hex digits: 4 + 6 + 32 characters.
  ASSERT_EQ(second.size(), 4 + 6 + 32);
  EXPECT_EQ(second.substr(0, 10), "name_VERE_");
  EXPECT_EQ(second.find_first_not_of("0123456789abcdef", 10), std::string::npos);

  // The result saves and loads again with every page.
  TPDFDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFromMemory(target.WriteToString()));
  EXPECT_EQ(reloaded.PageTree().PageCount(), 5);
  EXPECT_NE(PageText(reloaded, 5).find("(S3)"), std::string::npos);
}

TEST(MergeDocument, OptionalContentAndNameTreesJoin) {
  auto pdf = [](const char* group, const char* dest, bool with_dests) {
    std::string names = with_dests ? " /Names << /Dests << /Names [ (" + std::string(dest) + ") [ 3 0 R /Fit ] ] >> >>" : "";
    return BuildPdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [ 4 0 R ] /D << /Order [ 4 0 R ] >> >>" + names + " >>",
         "<< /Type /Pages /Count 1 /Kids [ 3 0 R ] >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] >>",
         "<< /Type /OCG /Name (" + std::string(group) + ") >>"},
        " /Root 1 0 R");
  };
  TPDFDocument target, source;
  ASSERT_TRUE(target.LoadFromMemory(pdf("first", "a", false)));
  ASSERT_TRUE(source.LoadFromMemory(pdf("second", "b", true)));
  ASSERT_TRUE(MergeDocumentInto(target, source, 0));
  TPDFDictionary* oc = target.Catalog()->GetDictionary("OCProperties");
  // The target's highest object is 4, so source OCG 4 becomes 8 and is appended to both lists.
  EXPECT_EQ(oc->GetValue("OCGs")->ToPDF(), "[ 4 0 R 8 0 R ]");
  EXPECT_EQ(oc->GetDictionary("D")->GetValue("Order")->ToPDF(), "[ 4 0 R 8 0 R ]");
  TPDFDictionary* dests = target.Catalog()->GetDictionary("Names")->GetDictionary("Dests");
  ASSERT_NE(dests, nullptr);
  // The copied destination's page reference, source object 3, becomes 7.
  EXPECT_EQ(dests->GetArray("Names")->Get(1)->ToPDF(), "[ 7 0 R /Fit ]");
}

TEST(MergeDocument, PagesToDrawLeaveFieldsAndNameTreesBehind) {
  TPDFDocument target, source;
  ASSERT_TRUE(target.LoadFromMemory(BuildPdf({{"T1"}, {"own"}})));
  ASSERT_TRUE(source.LoadFromMemory(BuildPdfFromObjects(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 5 0 R ] >> /Names << /JavaScript << /Names [ (run) 6 0 R ] >> >> >>",
       "<< /Type /Pages /Count 1 /Kids [ 3 0 R ] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R >>",
       "<< /Length 4 >>\nstream\n(S1)\nendstream", "<< /FT /Tx /T (theirs) >>",
       "<< /S /JavaScript /JS (app.alert\\(1\\)) >>"},
      " /Root 1 0 R")));
  // With forms off, neither the source's fields nor its name trees are merged.
  ASSERT_TRUE(MergeDocumentInto(target, source, 0, {.forms = false}));

  EXPECT_EQ(target.PageTree().PageCount(), 2);
  EXPECT_NE(PageText(target, 2).find("(S1)"), std::string::npos);
  TPDFArray* fields = target.Catalog()->GetDictionary("AcroForm")->GetArray("Fields");
  ASSERT_EQ(fields->Count(), 1);
  EXPECT_EQ(fields->GetResolved(0)->AsDictionary()->GetText("T"), "own");
  // The target had no /Names, and none is brought over from the source.
  EXPECT_EQ(target.Catalog()->GetValue("Names"), nullptr);
  // Only what the page draws comes along: no copy of the field or the script is left unreferenced.
  const std::string saved = target.WriteToString();
  EXPECT_EQ(saved.find("theirs"), std::string::npos);
  EXPECT_EQ(saved.find("app.alert"), std::string::npos);
  EXPECT_NE(saved.find("(S1)"), std::string::npos);
}

TEST(MergeDocument, RefusesToMergeADocumentWithItself) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(BuildPdf({{"A"}})));
  // Merging a document into itself fails before anything is copied, so the page count stays 1.
  EXPECT_FALSE(MergeDocumentInto(doc, doc, 0));
  EXPECT_EQ(doc.PageTree().PageCount(), 1);
}

}  // namespace
}  // namespace veltrane::pdf
