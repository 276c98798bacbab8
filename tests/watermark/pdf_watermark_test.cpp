// The PDF-page watermark judged by poppler and qpdf: pages drawn in turn, each stored once, the
// document's own Producer, fields and names kept, placement on turned pages and offset boxes,
// and every refusal leaving the document as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "pdf/content/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"
#include "tests/watermark/page_text.h"
#include "watermark/base64.h"
#include "watermark/pdf_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

using testing::CommandOutput;
using testing::PageText;
using testing::ShellQuote;

struct FilePages {
  std::vector<std::string> words;  // one word per page, at 72 700 of its box
  std::string catalogExtra;        // entries added to the catalog
  std::string box = "0 0 612 792";
  std::vector<int> rotations = {0};
  std::string info;  // trailer /Info dictionary, direct
};

// Object 1 catalog, 2 page root, 3 font, then page and content pairs; `extraObjects` follow.
std::string PagesPdf(const FilePages& f, const std::vector<std::string>& extraObjects = {}) {
  const size_t n = f.words.size();
  std::string kids;
  for (size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R " + f.catalogExtra + " >>",
                                     "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::istringstream corner(f.box);
  double x0 = 0, y0 = 0;
  corner >> x0 >> y0;
  for (size_t i = 0; i < n; ++i) {
    const std::string content = "BT /F1 24 Tf " + std::to_string(x0 + 72) + " " + std::to_string(y0 + 700) +
                                " Td (" + f.words[i] + ") Tj ET";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + f.box + "] /Rotate " +
                     std::to_string(f.rotations[i % f.rotations.size()]) +
                     " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  bodies.insert(bodies.end(), extraObjects.begin(), extraObjects.end());
  return testing::MakePDF(bodies, f.info);
}

// A watermark file with form fields and a JavaScript name tree of its own.
std::string WatermarkFile(const std::vector<std::string>& words, const std::string& box = "0 0 612 792") {
  const int extra = 4 + 2 * static_cast<int>(words.size());
  FilePages f;
  f.words = words;
  f.catalogExtra = "/AcroForm << /Fields [" + std::to_string(extra) + " 0 R] >> /Names << /JavaScript << /Names [(hello) " +
                   std::to_string(extra + 1) + " 0 R] >> >>";
  f.box = box;
  return PagesPdf(f, {"<< /FT /Tx /T (wmfield) /Rect [0 0 10 10] >>", "<< /S /JavaScript /JS (app.alert\\(1\\)) >>"});
}

class PdfWatermarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pdftotext >/dev/null && command -v qpdf >/dev/null") != 0)
      GTEST_SKIP() << "poppler-utils or qpdf missing";
  }
  // The target: pages "bodyN" with a Producer and a destination name tree of their own.
  std::string Target(int pages, std::vector<int> rotations = {0}) {
    FilePages f;
    for (int p = 1; p <= pages; ++p) f.words.push_back("body" + std::to_string(p));
    f.catalogExtra = "/Names << /Dests << /Names [(start) [4 0 R /Fit]] >> >>";
    f.rotations = std::move(rotations);
    f.info = "/Info << /Producer (Office Suite 7) >>";
    const std::string in = folder.File("in.pdf");
    std::ofstream(in, std::ios::binary) << PagesPdf(f);
    return in;
  }
  // Applies `w` to `in`; the saved file, judged by qpdf --check.
  std::string Applied(const std::string& in, const PdfWatermark& w, bool expected = true) {
    pdf::TPDFEngine engine;
    EXPECT_EQ(engine.LoadFromFile(in), 1);
    const int documents = engine.DocumentCount();
    EXPECT_EQ(w.Draw(engine, {in, {}, [this](const std::string& l) { log.push_back(l); }}), expected);
    EXPECT_EQ(engine.DocumentCount(), documents);  // the watermark file is gone again
    const std::string out = folder.File("out.pdf");
    EXPECT_EQ(engine.SaveToFile(out), 1);
    EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(out) + " >/dev/null 2>&1").c_str()), 0)
        << CommandOutput("qpdf --check " + ShellQuote(out) + " 2>&1");
    return out;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Distinct captured-page forms the file names.
  static size_t Forms(const std::string& path) {
    const std::string pdf = Slurp(path);
    std::set<std::string> names;
    const std::regex name("/QQAPXO[0-9a-f]{8}");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), name); it != std::sregex_iterator(); ++it)
      names.insert(it->str());
    return names.size();
  }
  testing::TempFolder folder;
  std::vector<std::string> log;
};

TEST_F(PdfWatermarkTest, TwoPagesOnFiveRepeatStoredOnceAndTheDocumentKeepsItsOwnEntries) {
  const std::string in = Target(5);
  PdfWatermark w;
  w.pdfsteam = EncodeBase64(WatermarkFile({"wmone", "wmtwo"}));
  const std::string out = Applied(in, w);
  const char* expected[] = {"wmone", "wmtwo", "wmone", "wmtwo", "wmone"};
  for (int p = 1; p <= 5; ++p) {
    const std::string text = PageText(out, p);
    EXPECT_NE(text.find("body" + std::to_string(p)), std::string::npos) << p << ": " << text;
    EXPECT_NE(text.find(expected[p - 1]), std::string::npos) << p << ": " << text;
    EXPECT_EQ(text.find(p % 2 ? "wmtwo" : "wmone"), std::string::npos) << p << ": " << text;
  }
  EXPECT_EQ(Forms(out), 2u);
  const std::string info = CommandOutput("pdfinfo " + ShellQuote(out));
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_NE(info.find("Office Suite 7"), std::string::npos) << info;
  EXPECT_NE(info.find("JavaScript:      no"), std::string::npos) << info;
  EXPECT_NE(info.find("Form:            none"), std::string::npos) << info;
  pdf::TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(out));
  EXPECT_EQ(testing::Saved::Flat(doc.Catalog()->GetDictionary("Names")->ToPDF()),
            "<< /Dests << /Names [ (start) [ 4 0 R /Fit ] ] >> >>");
  EXPECT_EQ(doc.Catalog()->GetValue("AcroForm"), nullptr);
  EXPECT_EQ(Slurp(out).find("app.alert"), std::string::npos);  // not even unreferenced
}

TEST_F(PdfWatermarkTest, PagesOfTheFileByRangeOrAll) {
  const std::string in = Target(3);
  const struct {
    const char* range;
    std::vector<std::string> expected;
    size_t forms;
  } cases[] = {
      {"2", {"wmtwo", "wmtwo", "wmtwo"}, 1},
      {"3,1", {"wmone", "wmthree", "wmone"}, 2},  // in file order
      {"ALL", {"wmone", "wmtwo", "wmthree"}, 3},
  };
  for (const auto& c : cases) {
    PdfWatermark w;
    w.pdfsteam = EncodeBase64(WatermarkFile({"wmone", "wmtwo", "wmthree"}));
    w.allpage = false;
    w.PageRange = c.range;
    const std::string out = Applied(in, w);
    for (int p = 1; p <= 3; ++p)
      EXPECT_NE(PageText(out, p).find(c.expected[static_cast<size_t>(p - 1)]), std::string::npos) << c.range << " " << p;
    EXPECT_EQ(Forms(out), c.forms) << c.range;
  }
}

TEST_F(PdfWatermarkTest, ARefusedFileLeavesTheDocumentAsItWas) {
  const std::string in = Target(3);
  const std::string good = WatermarkFile({"wmone", "wmtwo"});
  // A second page without a usable box: its capture fails after the first capture was made.
  std::string bad_box = good;
  bad_box.replace(bad_box.rfind("/MediaBox [0 0 612 792]"), 23, "/MediaBox [0 0 612 /x]");
  const auto encrypted = [&](const std::string& user) {
    const std::string plain = folder.File("plain.pdf"), locked = folder.File("locked.pdf");
    std::ofstream(plain, std::ios::binary) << good;
    EXPECT_EQ(std::system(("qpdf --encrypt " + user + " owner 128 --use-aes=y -- " + plain + " " + locked).c_str()), 0);
    return Slurp(locked);
  };
  const struct {
    const char* what;
    std::string file;
    bool allpage;
    const char* range;
  } cases[] = {
      {"page beyond the file", good, false, "3"},
      {"page twice", good, false, "1,1"},
      {"no pages named", good, false, ""},
      {"huge range", good, false, "1-4000000000"},
      {"not a PDF", "%PDF-1.4 nothing", true, ""},
      {"user password", encrypted("secret"), true, ""},
      {"page without a box", bad_box, true, ""},
  };
  for (const auto& c : cases) {
    PdfWatermark w;
    w.pdfsteam = EncodeBase64(c.file);
    w.allpage = c.allpage;
    w.PageRange = c.range;
    log.clear();
    const std::string out = Applied(in, w, false);
    EXPECT_NE(CommandOutput("pdfinfo " + ShellQuote(out)).find("Pages:           3"), std::string::npos) << c.what;
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(PageText(out, p).find("wm"), std::string::npos) << c.what << " " << p;
    EXPECT_EQ(log.size(), 1u) << c.what;
  }
  // Only the owner password set: the empty password opens it, so it is used.
  PdfWatermark w;
  w.pdfsteam = EncodeBase64(encrypted("''"));
  EXPECT_NE(PageText(Applied(in, w), 2).find("wmtwo"), std::string::npos);
}

// Left-top at half size: the file's page lands in the top-left quarter as each page is shown,
// upright, also when its own box does not start at 0,0.
TEST_F(PdfWatermarkTest, OriginLayoutLandsInItsCellOnTurnedPagesWithOffsetBoxes) {
  const std::string in = Target(4, {0, 90, 180, 270});
  for (const char* box : {"0 0 612 792", "100 200 712 992"}) {
    PdfWatermark w;
    w.pdfsteam = EncodeBase64(WatermarkFile({"wmone"}, box));
    w.Layout = wm_origin;
    w.Position = WM_LT;
    w.pdfWidth = 306, w.pdfheight = 396;
    const std::string out = Applied(in, w);
    const std::string bbox = CommandOutput("pdftotext -bbox " + ShellQuote(out) + " - 2>/dev/null");
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">wmone</word>)re");
    int found = 0;
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it, ++found) {
      const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]), x1 = std::stod((*it)[3]), y1 = std::stod((*it)[4]);
      // 72 points in and 92 down from the top, halved; the word runs across, not down.
      EXPECT_NEAR(x0, 36, 3) << box << " page " << found + 1;
      EXPECT_TRUE(y0 > 30 && y1 < 50 && x1 - x0 > y1 - y0) << box << " page " << found + 1 << ": " << y0 << " " << y1;
    }
    EXPECT_EQ(found, 4) << box;
  }
}

}  // namespace
}  // namespace veltrane::watermark
