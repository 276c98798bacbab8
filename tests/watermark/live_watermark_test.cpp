// The dynamic watermark: its script text, its field names and what Draw leaves in the document.
#include <gtest/gtest.h>

#include <sstream>

#include "pdf/content/engine.h"
#include "tests/support/saved_pdf.h"
#include "watermark/live_watermark.h"
#include "watermark/live_watermark_script.h"

namespace veltrane::watermark {
namespace {

TEST(LiveWatermarkScript, EveryPieceIsAStringLiteral) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir\n)", R"("C:\\dir\\n")"},
      {"two\r\nlines\t", R"("two\r\nlines\t")"},
      {"caf\xC3\xA9 \xE2\x80\xA8", R"("caf\u00E9 \u2028")"},
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},
      {std::string("nul\0", 4), R"("nul\u0000")"},
      {"</script>'", R"("</script>\'")"},
  };
  // Streaming the input names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(JavaScriptString(c.in), c.out) << c.in;
}

// Each {pattern} becomes a util.printd call on new Date(), and the text around it becomes quoted
// pieces joined by +. That is why an empty piece "" still appears at either end.
TEST(LiveWatermarkScript, BracesBecomeViewerDateCalls) {
  EXPECT_EQ(LiveDateExpression("print at:{mm-dd-yy}"), R"("print at:"+util.printd("mm-dd-yy", new Date())+"")");
  EXPECT_EQ(LiveDateExpression("{d}/{m} x"),
            R"(""+util.printd("d", new Date())+"/"+util.printd("m", new Date())+" x")");
  // An empty pattern, or a "}" before the "{", ends the patterns: the rest is text.
  EXPECT_EQ(LiveDateExpression("a{}b{mm}"), R"("a{}b{mm}")");
  // Here the "}" comes before any "{", so the whole title stays a single quoted string.
  EXPECT_EQ(LiveDateExpression("a}b{mm}"), R"("a}b{mm}")");
  // A title that tries to close the string stays text.
  EXPECT_EQ(LiveDateExpression(R"(");app.launchURL("x");//{yy})"),
            R"("\");app.launchURL(\"x\");//"+util.printd("yy", new Date())+"")");
  // The script loops over pages 1..3, looks up prefix_i and skips pages without that field. Its
  // lines are joined by CRLF.
  EXPECT_EQ(LiveWatermarkScript(3, "mydate000000000004711", R"("x")"),
            "for(i=1;i<=3;i++)\r\n{var f=this.getField(\"mydate000000000004711\"+\"_\"+i);\r\n"
            "if(!f){continue;}\r\nf.value=\"x\"}");
}

TEST(LiveWatermarkScript, SampleReadsTimeMarkersAsTheViewerDoes) {
  // tm_year counts years since 1900, so 124 is 2024, and tm_mon 0 is January.
  std::tm t{};
  t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 15, t.tm_min = 5;
  // At 15:05, hh gives the 12-hour "03", t gives "p" and tt gives "pm".
  EXPECT_EQ(LiveSampleText("at {mm-dd-yy} {hh:nn t}, {tt}!", t), "at 01-31-24 03:05 p, pm!");
  EXPECT_EQ(LiveSampleText("no {} pattern", t), "no {} pattern");
}

// The reference in a field's AP /N ("" without one).
std::string NormalRef(pdf::TPDFDictionary* field) {
  pdf::TPDFDictionary* ap = field->GetDictionary("AP");
  // A missing AP or N yields "", so two fields without appearances compare equal.
  pdf::TPDFObject* n = ap != nullptr ? ap->GetValue("N") : nullptr;
  return n != nullptr ? testing::Saved::Flat(n->ToPDF()) : "";
}

// A document of `pages` pages, 612 x 792, some of them turned.
std::string Pages(int pages, const std::string& catalogExtra = "", const std::vector<int>& rotations = {0}) {
  std::string kids;
  // Object 1 is the catalog; bodies[1] holds the page tree and is filled in below, once the kids
  // are known. Pages start at object 3.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + ">>", ""};
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    // Rotations cycle through the list, so {90, 180} turns page 1 by 90 and page 2 by 180.
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
                     std::to_string(rotations[static_cast<size_t>(i) % rotations.size()]) + " >>");
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
  return testing::MakePDF(bodies);
}

TEST(LiveWatermark, DrawsOneFieldPerSelectedPageAndAppendsItsScript) {
  // The OpenAction script already exists so the test can check the new loops are appended after
  // it; its parentheses are escaped as the PDF string syntax requires.
  std::istringstream in(Pages(3, "/OpenAction << /S /JavaScript /JS (app.beep\\(0\\)) >>"));
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  TliveWatermark w;
  w.PageNo = true;
  w.PageRange = "1,3";
  w.LiveFormat = "{yyyy}";
  w.Position = WM_LT;
  w.marTop = w.marLeft = 36;
  ASSERT_TRUE(w.Draw(engine, {}));
  // Range "1,3" gives one field per selected page, and each draw adds its own pair, so 2 and then
  // 4.
  EXPECT_EQ(engine.FormFieldCount(), 2);
  ASSERT_TRUE(w.Draw(engine, {}));
  EXPECT_EQ(engine.FormFieldCount(), 4);

  testing::TempFolder folder;
  testing::Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  pdf::TPDFArray* fields = saved.doc().Catalog()->GetDictionary("AcroForm")->GetArray("Fields");
  std::vector<std::string> names;
  for (int i = 0; i < fields->Count(); ++i) names.push_back(fields->GetResolved(i)->AsDictionary()->GetText("T"));
  ASSERT_EQ(names.size(), 4u);
  // Each field name is a 21-character prefix plus "_page". The two draws must pick different
  // prefixes.
  const std::string first = names[0].substr(0, 21), second = names[2].substr(0, 21);
  EXPECT_NE(first, second);
  EXPECT_EQ(names, (std::vector<std::string>{first + "_1", first + "_3", second + "_1", second + "_3"}));
  // Read-only, Courier 24 in blue; "2026" in Courier 24 is 57.6 wide, the allowance 1.
  pdf::TPDFDictionary* field = fields->GetResolved(0)->AsDictionary();
  // Bit 1 of Ff is the PDF read-only flag, and Q 0 means left-aligned.
  EXPECT_EQ(field->GetInteger("Ff", 0) & 1, 1);
  EXPECT_EQ(field->GetText("DA"), "/Cour 24 Tf 0 0 1 rg");
  // The left edge 35 and the top 757 are the 36-point margins, from the left and from 792, each
  // widened by the allowance of 1.
  EXPECT_EQ(testing::Saved::Flat(field->GetValue("Rect")->ToPDF()), "[ 35 728.68 95.6 757 ]");
  EXPECT_EQ(field->GetInteger("Q", -1), 0);
  // The four fields look alike: one appearance stream serves them all.
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(NormalRef(fields->GetResolved(i)->AsDictionary()), NormalRef(field)) << names[static_cast<size_t>(i)];
  // The earlier script stays first; each watermark adds its own loop on a line of its own.
  const std::string js = saved.doc().Catalog()->GetDictionary("OpenAction")->GetText("JS");
  // rfind at position 0 returning 0 means the script starts with this text.
  EXPECT_EQ(js.rfind("app.beep(0)\r\nfor(i=1;i<=3;i++)", 0), 0u) << js;
  EXPECT_NE(js.find("this.getField(\"" + first + "\"+\"_\"+i)"), std::string::npos) << js;
  EXPECT_NE(js.find("}\r\nfor(i=1;i<=3;i++)\r\n{var f=this.getField(\"" + second + "\""), std::string::npos) << js;
}

TEST(LiveWatermark, TurnedPagesGetTurnedFields) {
  std::istringstream in(Pages(2, "", {90, 180}));
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  TliveWatermark w;
  w.Position = WM_RB;
  ASSERT_TRUE(w.Draw(engine, {}));
  testing::TempFolder folder;
  testing::Saved saved(engine, folder);
  pdf::TPDFArray* fields = saved.doc().Catalog()->GetDictionary("AcroForm")->GetArray("Fields");
  for (int i = 0; i < 2; ++i) {
    pdf::TPDFDictionary* field = fields->GetResolved(i)->AsDictionary();
    // MK /R carries the page turn, so the field turns with its page.
    EXPECT_EQ(field->GetDictionary("MK")->GetInteger("R", -1), i == 0 ? 90 : 180);
    pdf::TPDFArray* rect = field->GetArray("Rect");
    const double width = rect->Get(2)->AsNumeric()->Value - rect->Get(0)->AsNumeric()->Value;
    const double height = rect->Get(3)->AsNumeric()->Value - rect->Get(1)->AsNumeric()->Value;
    // On the page turned by 90 the field's rectangle is taller than wide; on the page turned by
    // 180 it stays wider.
    EXPECT_EQ(width > height, i == 1) << "page " << i + 1;
  }
  // Differently turned fields cannot share an appearance stream.
  EXPECT_NE(NormalRef(fields->GetResolved(0)->AsDictionary()), NormalRef(fields->GetResolved(1)->AsDictionary()));
}

TEST(LiveWatermark, PrefixIsDrawnAgainWhileFieldsCarryIt) {
  std::istringstream in(Pages(1, "/AcroForm << /Fields [] >>"));
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromStream(in), 1);
  // This field takes the prefix 4711, so drawing 4711 again must be rejected.
  ASSERT_EQ(engine.NewFormField("mydate000000000004711_1", 1), 1);
  std::vector<int> draws = {4711, 4711, 42};
  size_t next = 0;
  // Draws 4711, 4711 and then 42 are consumed; 42 is free and comes back zero-padded to 21
  // characters.
  EXPECT_EQ(FreeLivePrefix(engine, [&] { return draws[next++]; }), "mydate000000000000042");
  EXPECT_EQ(next, 3u);
  // When every draw collides, the function gives up and returns "".
  EXPECT_EQ(FreeLivePrefix(engine, [] { return 4711; }), "");
}

}  // namespace
}  // namespace veltrane::watermark
