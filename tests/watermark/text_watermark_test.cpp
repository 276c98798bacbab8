// The text watermark judged by poppler and qpdf: pages hit, words kept, place, marks and links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "pdf/content/engine.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"
#include "tests/watermark/page_text.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

using testing::CommandOutput;
using testing::PageText;
using testing::ShellQuote;

// Pages with their own words ("body1 ..."), their own resources and the given rotations.
std::string WordPagesPdf(const std::vector<int>& rotations) {
  // Objects 1 to 3 are the catalog, the page tree and the one shared font. Page i (counted from 0)
  // becomes object 4 + 2i and its content 5 + 2i, so with three pages the kids are 4, 6 and 8.
  const size_t n = rotations.size();
  std::string kids;
  for (size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
  for (size_t i = 0; i < n; ++i) {
    // Each page's words carry that page's number, so a check can tell which page's text survived.
    const std::string content = "BT /F1 12 Tf 72 400 Td (body" + std::to_string(i + 1) + " stays here) Tj ET";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(rotations[i]) +
                     " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return testing::MakePDF(bodies);
}

class TextWatermarkTest : public ::testing::Test {
 protected:
  // Skipping in SetUp skips the whole test when either checker is missing, so the test is not
  // counted as failed.
  void SetUp() override {
    if (std::system("command -v pdftotext >/dev/null && command -v qpdf >/dev/null") != 0)
      GTEST_SKIP() << "poppler-utils or qpdf missing";
  }
  // Applies the list to a fresh file of those pages and saves it; `times` runs.
  std::string Applied(const TWatermarkList& list, const std::vector<int>& rotations, int times = 1,
                      std::vector<std::string>* failed = nullptr) {
    const std::string in = folder.File("in.pdf"), out = folder.File("out.pdf");
    std::ofstream(in, std::ios::binary) << WordPagesPdf(rotations);
    std::string from = in;
    // Each run loads the previous run's result. The output is copied to again.pdf before the next
    // run loads it, so no run reads the file it is about to overwrite.
    for (int i = 0; i < times; ++i) {
      pdf::TPDFEngine engine;
      EXPECT_EQ(engine.LoadFromFile(from), 1);
      // Log messages from every run land in the fixture's log. When failed is given, the same
      // vector is used across runs, so failures add up.
      list.ApplyTo(engine, {out, {}, [this](const std::string& l) { log.push_back(l); }}, failed);
      EXPECT_EQ(engine.SaveToFile(out), 1);
      from = folder.File("again.pdf");
      std::filesystem::copy_file(out, from, std::filesystem::copy_options::overwrite_existing);
    }
    // Only the final file is checked; on failure, qpdf's own report is shown.
    EXPECT_EQ(std::system(("qpdf --check " + ShellQuote(out) + " >/dev/null 2>&1").c_str()), 0)
        << CommandOutput("qpdf --check " + ShellQuote(out) + " 2>&1");
    return out;
  }
  // The settings pointer comes from the mark, and callers use it after Add, while the list holds
  // the shared mark.
  static std::shared_ptr<TWaterMark> Mark(const std::string& name, TextWatermark** text) {
    auto mark = std::make_shared<TWaterMark>(name, kTextKind);
    *text = mark->As<TextWatermark>();
    return mark;
  }
  testing::TempFolder folder;
  std::vector<std::string> log;
};

TEST_F(TextWatermarkTest, RangeSelectsPagesWithTheirNumbersAndEveryPageKeepsItsWords) {
  TWatermarkList list;
  TextWatermark* w;
  list.Add(Mark("Draft", &w));
  w->Text = "DRAFT %PageNumber%/%PageTotal%";
  w->PageNo = true;
  // On 10 pages this range selects 2, 4, 5, 6 and 10 (-1 counts from the end). Only those pages
  // must show the mark, numbered as p/10.
  w->PageRange = "2,4-6,-1";
  const std::string out = Applied(list, std::vector<int>(10, 0));
  for (int p = 1; p <= 10; ++p) {
    const std::string text = PageText(out, p);
    EXPECT_NE(text.find("body" + std::to_string(p) + " stays here"), std::string::npos) << p << ": " << text;
    const bool wanted = p == 2 || p == 4 || p == 5 || p == 6 || p == 10;
    EXPECT_EQ(text.find("DRAFT " + std::to_string(p) + "/10") != std::string::npos, wanted) << p << ": " << text;
    EXPECT_EQ(text.find("DRAFT") != std::string::npos, wanted) << p;
  }
}

TEST_F(TextWatermarkTest, AppliedTwiceIsOneMarkAndAFailureLeavesNoMark) {
  TWatermarkList list;
  TextWatermark* w;
  list.Add(Mark("Confidential", &w));
  w->Text = "SECRET";
  w->LinkAdd = true;
  w->LinkWeb = "https://example.org/policy";
  list.Add(Mark("ModDate", &w));  // a reserved key: drawn, never recorded
  w->Text = "RESERVED";
  auto image = std::make_shared<TWaterMark>("Logo", kImageKind);  // no drawer here: fails
  list.Add(image);
  std::vector<std::string> failed;
  // The same list is applied twice. The second run must not add a second SECRET, and the image
  // mark, which has no drawer, fails once per run.
  const std::string out = Applied(list, {0, 0}, 2, &failed);
  EXPECT_EQ(failed, (std::vector<std::string>{"Logo", "Logo"}));
  const std::string page = PageText(out, 1);
  size_t count = 0;
  // Counting restarts one character after each hit, so adjacent copies are all counted.
  for (size_t at = page.find("SECRET"); at != std::string::npos; at = page.find("SECRET", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << page;
  // The custom document information must name the recorded text mark and its guid, but neither the
  // failed image nor the reserved ModDate mark.
  const std::string custom = CommandOutput("pdfinfo -custom " + ShellQuote(out));
  EXPECT_NE(custom.find("Confidential:" ), std::string::npos) << custom;
  EXPECT_NE(custom.find(list[0].MarkGuid()), std::string::npos) << custom;
  EXPECT_EQ(custom.find("Logo"), std::string::npos) << custom;
  EXPECT_EQ(custom.find(list[1].MarkGuid()), std::string::npos) << custom;
  const std::string urls = CommandOutput("pdfinfo -url " + ShellQuote(out));
  EXPECT_NE(urls.find("https://example.org/policy"), std::string::npos) << urls;
}

struct Word {
  int page;
  double xmin, ymin, xmax, ymax;
  std::string text;
};

// Reads pdftotext's bounding-box output. The page counter rises at each <page line, so words get
// page numbers from 1. Only the first word on a line is matched, and the attributes must come in
// the order xMin, yMin, xMax, yMax.
std::vector<Word> Words(const std::string& pdf) {
  std::vector<Word> words;
  std::istringstream in(CommandOutput("pdftotext -bbox " + ShellQuote(pdf) + " - 2>/dev/null"));
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word))
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

TEST_F(TextWatermarkTest, LeftTopIsTheVisualTopLeftOnRotatedPages) {
  TWatermarkList list;
  TextWatermark* w;
  list.Add(Mark("Corner", &w));
  w->Text = "CORNER";
  w->Position = WM_LT;
  w->marTop = w->marLeft = 36;
  w->StandardFont = 1;  // Courier-Bold
  // pdftotext reports coordinates of the page as displayed, with y growing downward, so on every
  // rotation the mark must appear near x 36 and near the top.
  const std::vector<int> rotations = {0, 90, 180, 270};
  const std::string out = Applied(list, rotations);
  int found = 0;
  for (const Word& word : Words(out)) {
    if (word.text != "CORNER") continue;
    ++found;
    // Seen upright at the top left of the page as shown, 36 points in (the line box reaches
    // above the capitals).
    EXPECT_NEAR(word.xmin, 36, 4) << "page " << word.page;
    EXPECT_NEAR(word.ymin, 42, 6) << "page " << word.page;
  }
  EXPECT_EQ(found, 4);
}

TEST_F(TextWatermarkTest, TilesStretchSubsetFontAndTextList) {
  TWatermarkList list;
  TextWatermark* w;
  list.Add(Mark("Tiles", &w));
  w->Text = "tile";
  w->IsTile = true;
  // A tile size of 0 still tiles: page 3, which gets only this mark, must show more than 200
  // copies.
  w->Tilew = w->Tileh = 0;
  w->StandardFont = 0;
  list.Add(Mark("Lines", &w));
  // With TextList each line of the text goes to one page: line one to page 1, line two to page 2
  // and none to page 3. The offset 10 makes page 1 read Alpha 10.
  w->TextList = true;
  w->Text = "Alpha %PageNumber:10%\nBeta";  // digits only the drawn text has
  w->StandardFont = -1;
  w->fontname = "DejaVu Sans";
  w->Layout = wm_strech;
  w->Shadowuse = true;
  w->highlight = true;
  w->IsBackground = true;
  const std::string out = Applied(list, {0, 0, 0});
  EXPECT_TRUE(log.empty()) << log.front();
  const std::string p1 = PageText(out, 1), p2 = PageText(out, 2), p3 = PageText(out, 3);
  size_t tiles = 0;
  for (size_t at = p3.find("tile"); at != std::string::npos; at = p3.find("tile", at + 1)) ++tiles;
  EXPECT_GT(tiles, 200u);
  EXPECT_NE(p1.find("Alpha 10"), std::string::npos) << p1;
  EXPECT_NE(p2.find("Beta"), std::string::npos);
  EXPECT_EQ(p3.find("Alpha"), std::string::npos);
  EXPECT_EQ(p3.find("Beta"), std::string::npos);
  for (const std::string& p : {p1, p2, p3}) EXPECT_NE(p.find("stays here"), std::string::npos) << p;
  // One embedded subset font, shared by the text and its shadow.
  const std::string fonts = CommandOutput("pdffonts " + ShellQuote(out));
  size_t subsets = 0;
  // Every Type 3 entry that pdffonts lists is counted, and exactly one must appear.
  for (size_t at = fonts.find("Type 3"); at != std::string::npos; at = fonts.find("Type 3", at + 1)) ++subsets;
  EXPECT_EQ(subsets, 1u) << fonts;
}

TEST_F(TextWatermarkTest, APageBoxWithoutAreaIsLoggedAndThePageSizeUsed) {
  // Page 1 has a crop box of zero area and page 2 a media box of zero size, and neither page has
  // contents. Each problem adds one log line, yet ApplyTo still succeeds and page 1 still gets the
  // mark.
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [100 100 100 100] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0 0] >>"};
  const std::string in = folder.File("boxes.pdf"), out = folder.File("boxes_out.pdf");
  std::ofstream(in, std::ios::binary) << testing::MakePDF(bodies);
  TWatermarkList list;
  TextWatermark* w;
  list.Add(Mark("Boxed", &w));
  w->Text = "BOXED";
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromFile(in), 1);
  EXPECT_TRUE(list.ApplyTo(engine, {out, {}, [this](const std::string& l) { log.push_back(l); }}));
  ASSERT_EQ(engine.SaveToFile(out), 1);
  ASSERT_EQ(log.size(), 2u);
  // rfind at position 0 tests that the message starts with this prefix.
  EXPECT_EQ(log[0].rfind("Veltrane:-PageBox error: page 1", 0), 0u) << log[0];
  EXPECT_NE(PageText(out, 1).find("BOXED"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::watermark
