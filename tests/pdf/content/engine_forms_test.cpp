/*
 * Tests the engine's form-field methods by saving each document and reading the result back. A
 * first field creates the AcroForm with one default resource font. Each setter either changes one
 * field entry or the generated appearance stream, and it refuses bad values by returning 0. Later
 * tests load hand-made PDFs to check several things: the value drawn in the field's font and
 * alignment, sharing of identical appearance streams, repair of broken existing forms, and walks
 * over field trees that loop. The helpers find a saved field by its 1-based index in /Fields and
 * decode its normal appearance.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pdf/content/engine.h"
#include "pdf/core/filters.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::pdf {
namespace {

using veltrane::testing::MakePDF;
using veltrane::testing::Saved;
using veltrane::testing::TempFolder;

// Returns an empty string for a null object, so a missing entry fails the comparison instead of
// crashing.
std::string Flat(TPDFObject* o) { return o ? Saved::Flat(o->ToPDF()) : ""; }

// Field indexes are 1-based like the engine's, hence index - 1. Returns null when there is no
// AcroForm or the entry isn't a dictionary.
TPDFDictionary* SavedField(Saved& saved, int index) {
  TPDFDictionary* form = saved.doc().Catalog()->GetDictionary("AcroForm");
  TPDFObject* field = form ? form->GetArray("Fields")->GetResolved(index - 1) : nullptr;
  return field ? field->AsDictionary() : nullptr;
}

// Gives the decoded /AP /N stream, or an empty string when /AP is missing or /N is not a stream.
// The tests read empty as "no appearance was made".
std::string NormalAppearance(TPDFDictionary* field) {
  TPDFDictionary* ap = field->GetDictionary("AP");
  TPDFObject* n = ap ? ap->GetValue("N", true) : nullptr;
  return n && n->AsStream() ? n->AsStream()->Decoded() : "";
}

TEST(EngineForms, FirstFieldMakesTheFormAndEachSetterEditsItsEntry) {
  TPDFEngine engine;
  ASSERT_EQ(engine.NewFormField("date.1", 1), 1);
  EXPECT_EQ(engine.SetFormFieldColor(1, 1, 0, 0), 1);
  TempFolder folder;
  {
    // Scoped so this saved copy is gone before the engine is changed and saved again below.
    Saved saved(engine, folder, "first.pdf");
    ASSERT_TRUE(saved.ok());
    TPDFDictionary* form = saved.doc().Catalog()->GetDictionary("AcroForm");
    ASSERT_NE(form, nullptr);
    TPDFDictionary* fonts = form->GetDictionary("DR")->GetDictionary("Font");
    ASSERT_EQ(fonts->EntryCount(), 1);
    const std::string font = fonts->EntryAt(0).first->Value;
    // The form's default appearance uses the one resource font at size 0.
    EXPECT_EQ(form->GetText("DA"), "/" + font + " 0 Tf 0 0 0 rg");
    TPDFDictionary* field = SavedField(saved, 1);
    ASSERT_NE(field, nullptr);
    // The dot in "date.1" is not kept in the stored name.
    EXPECT_EQ(field->GetText("T"), "date1");
    EXPECT_EQ(field->GetText("FT"), "Tx");
    EXPECT_EQ(field->GetInteger("F", 0), 4);
    // The field's own DA carries size 10 and the red from the colour setter.
    EXPECT_EQ(field->GetText("DA"), "/" + font + " 10 Tf 1 0 0 rg");
    // The widget sits on the selected page and points back at it.
    TPDFDictionary* page = saved.doc().PageTree().FindPage(1);
    EXPECT_EQ(Flat(page->GetValue("Annots")), "[ " + std::to_string(field->Number) + " 0 R ]");
    EXPECT_EQ(Flat(field->GetValue("P")), std::to_string(page->Number) + " 0 R");
  }

  EXPECT_EQ(engine.SetFormFieldStandardFont(1, 4), 1);
  EXPECT_EQ(engine.SetFormFieldBorderStyle(1, 1, 1, 3, 2), 1);
  EXPECT_EQ(engine.SetFormFieldBounds(1, 100, 700, 120, 20), 1);
  // Rotation 45, alignment 4, a colour component of 1.5 and font 14 are all refused. The red set
  // earlier still survives in DA below.
  EXPECT_EQ(engine.SetFormFieldRotation(1, 45), 0);
  EXPECT_EQ(engine.SetFormFieldAlignment(1, 4), 0);
  EXPECT_EQ(engine.SetFormFieldColor(1, 1.5, 0, 0), 0);
  EXPECT_EQ(engine.SetFormFieldStandardFont(1, 14), 0);
  // Only field 1 exists, so 0, 2 and -1 are out of range.
  for (int bad : {0, 2, -1}) EXPECT_EQ(engine.SetFormFieldReadOnly(bad, 1), 0) << bad;
  Saved saved(engine, folder, "second.pdf");
  ASSERT_TRUE(saved.ok());
  TPDFDictionary* field = SavedField(saved, 1);
  // Standard font 4 shows up as /Helv in the field's DA.
  EXPECT_EQ(field->GetText("DA"), "/Helv 10 Tf 1 0 0 rg");
  EXPECT_EQ(Flat(field->GetValue("BS", true)), "<< /Type /Border /W 1 /S /D /D [ 3 2 ] >>");
  // Bounds x 100, y 700, width 120, height 20 give [100 680 220 700]. The y is the top edge, so
  // the bottom is 700 - 20 = 680.
  EXPECT_EQ(Flat(field->GetValue("Rect")), "[ 100 680 220 700 ]");
  EXPECT_EQ(field->GetValue("MK"), nullptr);
  const std::string ap = NormalAppearance(field);
  // The dash pattern from the border style is used in the appearance as well.
  EXPECT_NE(ap.find("[ 3 2 ] 0 d"), std::string::npos) << ap;
  EXPECT_EQ(ap.rfind("/Tx BMC q ", 0), 0u) << ap;
  EXPECT_TRUE(ap.ends_with(" Q EMC")) << ap;
}

TEST(EngineForms, ReadOnlyTogglesOnlyItsBit) {
  TPDFEngine engine;
  ASSERT_EQ(engine.NewFormField("f", 2), 1);  // push button: Ff 65536
  EXPECT_EQ(engine.SetFormFieldReadOnly(1, 1), 1);
  TempFolder folder;
  {
    Saved saved(engine, folder, "on.pdf");
    // Read-only is bit value 1, so 65536 + 1 = 65537. Clearing it below gives back 65536 with the
    // push-button bit untouched.
    EXPECT_EQ(SavedField(saved, 1)->GetInteger("Ff", 0), 65537);
  }
  EXPECT_EQ(engine.SetFormFieldReadOnly(1, 0), 1);
  Saved saved(engine, folder, "off.pdf");
  EXPECT_EQ(SavedField(saved, 1)->GetInteger("Ff", 0), 65536);
}

TEST(EngineForms, AppearanceShowsTheLastStateOfFrameAndRotation) {
  TPDFEngine engine;
  ASSERT_EQ(engine.NewFormField("stamp", 1), 1);
  engine.SetFormFieldBounds(1, 10, 100, 50, 20);
  engine.SetFormFieldBackgroundColor(1, 0, 0, 1);
  engine.SetFormFieldBorderColor(1, 1, 0, 0);
  engine.SetFormFieldBackgroundColor(1, 0, 1, 0);  // only the last colour shows
  // -270 is stored as the equal turn 90 (-270 + 360).
  engine.SetFormFieldRotation(1, -270);
  TempFolder folder;
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  TPDFDictionary* field = SavedField(saved, 1);
  EXPECT_EQ(Flat(field->GetDictionary("MK")->GetValue("R")), "90");
  const std::string ap = NormalAppearance(field);
  // Turned about the lower-left corner into the 50 x 20 box; drawn upright in 20 x 50.
  EXPECT_EQ(ap.rfind("/Tx BMC q 0 1 -1 0 50 0 cm\n", 0), 0u) << ap;
  EXPECT_NE(ap.find("0 1 0 rg\n"), std::string::npos) << ap;
  EXPECT_EQ(ap.find("0 0 1 rg"), std::string::npos) << ap;
  EXPECT_NE(ap.find("1 0 0 RG"), std::string::npos) << ap;
  EXPECT_NE(ap.find("0 0 20 50 re\nf"), std::string::npos) << ap;
  // The 1-point border is stroked half a point inside, giving 0.5 0.5 19 49 in the 20 x 50 box.
  EXPECT_NE(ap.find("0.5 0.5 19 49 re\nS"), std::string::npos) << ap;
  TPDFObject* n = field->GetDictionary("AP")->GetValue("N", true);
  // The bounding box keeps the field's unturned 50 x 20 size.
  EXPECT_EQ(Flat(n->AsStream()->Dict()->GetValue("BBox")), "[ 0 0 50 20 ]");
  // NeedAppearances is written false, so viewers use these streams.
  EXPECT_EQ(Flat(saved.doc().Catalog()->GetDictionary("AcroForm")->GetValue("NeedAppearances")), "false");
}

TEST(EngineForms, ValueIsDrawnInTheFieldFontAndAlignment) {
  // The references inside these strings take the nth string as object n.
  std::istringstream in(MakePDF({"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                 "<< /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >>",
                                 "<< /FT /Tx /T (name) /V (Ann) /Rect [0 0 100 20] /Q 2 >>"}));
  TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  // The field's /Q 2 is right alignment, and it carries over into the drawn value.
  ASSERT_EQ(engine.SetFormFieldTextSize(1, 12), 1);
  TempFolder folder;
  Saved saved(engine, folder);
  const std::string ap = NormalAppearance(SavedField(saved, 1));
  // Right-aligned 2 points inside: "Ann" in Helvetica 12 is 21.348 wide.
  EXPECT_NE(ap.find("(Ann)Tj"), std::string::npos) << ap;
  // The start x is 100 - 2 - 21.348 = 76.652.
  EXPECT_NE(ap.find(" 76.652 "), std::string::npos) << ap;
  EXPECT_NE(ap.find("/Helv 12 Tf"), std::string::npos) << ap;
}

TEST(EngineForms, FieldsThatLookAlikeShareOneAppearanceStream) {
  // Fields 1 and 2 look alike at other places; 3 shows other text, 4 is wider, 5 is turned.
  std::istringstream in(MakePDF({"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
                                 "<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /DA (/Helv 0 Tf 0 g) >>",
                                 "<< /FT /Tx /T (a) /V (Ann) /Rect [0 0 100 20] >>",
                                 "<< /FT /Tx /T (b) /V (Ann) /Rect [0 50 100 70] >>",
                                 "<< /FT /Tx /T (c) /V (Bob) /Rect [0 100 100 120] >>",
                                 "<< /FT /Tx /T (d) /V (Ann) /Rect [0 150 120 170] >>",
                                 "<< /FT /Tx /T (e) /V (Ann) /Rect [0 200 100 220] >>"}));
  TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(engine.SetFormFieldTextSize(i, 12), 1);
  ASSERT_EQ(engine.SetFormFieldRotation(5, 90), 1);
  TempFolder folder;
  // Each field's AP /N reference and what the stream draws.
  using Normals = std::vector<std::pair<std::string, std::string>>;
  // Saves under the given name and returns, for each field, the unresolved /AP /N reference text
  // and the decoded stream. Equal references mean one shared stream.
  auto normals = [&](const std::string& name) {
    Saved saved(engine, folder, name);
    EXPECT_TRUE(saved.ok());
    Normals out;
    for (int i = 1; i <= 5; ++i) {
      TPDFDictionary* field = SavedField(saved, i);
      out.emplace_back(Flat(field->GetDictionary("AP")->GetValue("N")), NormalAppearance(field));
    }
    return out;
  };
  const Normals first = normals("first.pdf");
  // Fields a and b differ only in place, so they share one stream.
  EXPECT_EQ(first[0], first[1]);
  for (size_t i = 2; i < 5; ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(first[i].first, first[j].first) << i << " " << j;
  EXPECT_NE(first[2].second.find("(Bob)Tj"), std::string::npos) << first[2].second;

  // A change to one of them leaves the other's look alone.
  ASSERT_EQ(engine.SetFormFieldBackgroundColor(2, 0, 1, 0), 1);
  const Normals second = normals("second.pdf");
  // Field 1 keeps both its stream reference and its content after field 2 changes.
  EXPECT_EQ(second[0], first[0]);
  EXPECT_NE(second[1].second.find("0 1 0 rg"), std::string::npos) << second[1].second;
  // Changed alike again, the two share one of the streams they had.
  ASSERT_EQ(engine.SetFormFieldBackgroundColor(1, 0, 0, 1), 1);
  ASSERT_EQ(engine.SetFormFieldBackgroundColor(2, 0, 0, 1), 1);
  const Normals third = normals("third.pdf");
  EXPECT_EQ(third[0], third[1]);
  EXPECT_NE(third[0].second.find("0 0 1 rg"), std::string::npos) << third[0].second;
  // Which of the two earlier streams is reused is not fixed, only that one of them is.
  EXPECT_TRUE(third[0].first == second[0].first || third[0].first == second[1].first) << third[0].first;
}

TEST(EngineForms, ExistingFormKeepsItsFieldsAndIsRepairedWhereUnusable) {
  // existing is the number of fields expected to survive the load.
  struct Case {
    const char* what;
    std::string form;
    int existing;
  };
  // Only the second case has NeedAppearances true, and it lists no fields, so nothing is kept.
  const Case cases[] = {
      {"a sound form", "<< /Fields [5 0 R] /DR << /Font << /F0 6 0 R >> >> /DA (/F0 0 Tf 0 g) >>", 1},
      {"/Fields missing, /DR not a dictionary", "<< /DR 7 /NeedAppearances true >>", 0},
      {"/Fields a single field, /DR /Font an array", "<< /Fields 5 0 R /DR << /Font [] >> >>", 1},
  };
  for (const Case& c : cases) {
    std::istringstream in(MakePDF({"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>",
                                   c.form,
                                   "<< /FT /Tx /T (old) /V (kept value) /Rect [0 0 50 10] /Type /Annot /Subtype /Widget >>",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}));
    TPDFEngine engine;
    ASSERT_EQ(engine.LoadFromStream(in), 1) << c.what;
    EXPECT_EQ(engine.FormFieldCount(), c.existing) << c.what;
    // A new field's index follows the existing count.
    const int index = engine.NewFormField("new", 1);
    EXPECT_EQ(index, c.existing + 1) << c.what;
    EXPECT_EQ(engine.SetFormFieldBounds(index, 0, 100, 40, 10), 1);
    TempFolder folder;
    Saved saved(engine, folder);
    ASSERT_TRUE(saved.ok()) << c.what;
    TPDFDictionary* form = saved.doc().Catalog()->GetDictionary("AcroForm");
    ASSERT_EQ(form->GetArray("Fields")->Count(), c.existing + 1) << c.what;
    if (c.existing) {
      EXPECT_EQ(SavedField(saved, 1)->GetText("V"), "kept value") << c.what;
    }
    // Each case ends with a /DR /Font dictionary, also where /DR was a number or /Font an array.
    EXPECT_NE(form->GetDictionary("DR")->GetDictionary("Font"), nullptr) << c.what;
    // The new widget is appended to the page's /Annots after the loaded 5 0 R.
    EXPECT_EQ(Flat(saved.doc().PageTree().FindPage(1)->GetValue("Annots")), "[ 5 0 R " +
              std::to_string(SavedField(saved, c.existing + 1)->Number) + " 0 R ]") << c.what;
    // With NeedAppearances true the viewer draws the field: no stream of ours.
    const bool viewer_draws = c.form.find("NeedAppearances true") != std::string::npos;
    EXPECT_EQ(NormalAppearance(SavedField(saved, c.existing + 1)).empty(), viewer_draws) << c.what;
  }
}

// Fields 5 and 6 are each other's parent and kid, yet loading, lookups and saving must still
// finish.
TEST(EngineForms, ParentAndKidsLoopsEndTheWalk) {
  // Field 5's parent chain loops (5 -> 6 -> 5) and field 6 lists 5 among its kids.
  std::istringstream in(MakePDF({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] >> >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                 "<< >>",
                                 "<< /T (a) /Parent 6 0 R /Kids [6 0 R] /Rect [0 0 10 10] >>",
                                 "<< /T (mydate000000000000001) /Parent 5 0 R /Kids [5 0 R] >>"}));
  TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  // Each field in /Fields is counted once, and the loop adds none.
  EXPECT_EQ(engine.FormFieldCount(), 2);
  EXPECT_EQ(engine.SetFormFieldTextSize(1, 9), 1);  // looks up DA and FT through the loop
  // The name qualified through parent a counts as taken, while the bare one does not.
  EXPECT_EQ(engine.FormFieldNameTaken("a.mydate"), 1);
  EXPECT_EQ(engine.FormFieldNameTaken("mydate"), 0);
  TempFolder folder;
  Saved saved(engine, folder);
  // Saving must still succeed with the looping tree.
  EXPECT_TRUE(saved.ok());
}

}  // namespace
}  // namespace veltrane::pdf
