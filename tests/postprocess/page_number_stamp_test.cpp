// Page numbers judged by poppler: where pdftotext finds them, and that they read upright.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "pdf/content/engine.h"
#include "postprocess/page_number.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::postprocess {
namespace {

namespace fs = std::filesystem;

// A PDF whose pages have the given rotations (612 x 792, crop box equal), no content.
std::string RotatedPagesPdf(const std::vector<int>& rotations) {
  std::string kids;
  for (size_t i = 0; i < rotations.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(rotations.size()) + " /Kids [" + kids + "] >>"};
  for (int r : rotations)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + std::to_string(r) + " >>");
  return testing::MakePDF(bodies);
}

struct Word {
  int page;
  double xmin, ymin, xmax, ymax;
  std::string text;
};

// Words of pdftotext -bbox, in the coordinates of the page as a viewer shows it.
std::vector<Word> Words(const fs::path& pdf) {
  std::vector<Word> words;
  std::istringstream in(testing::CommandOutput("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null"));
  std::string line;
  int page = 0;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word))
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

class PageNumberStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pdftotext >/dev/null && command -v qpdf >/dev/null") != 0)
      GTEST_SKIP() << "poppler-utils or qpdf missing";
    dir = fs::temp_directory_path() / ("vel_pnstamp_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Stamped(const TPageNumber& numbers, const std::vector<int>& rotations, const char* name) {
    const fs::path in = dir / "in.pdf", out = dir / name;
    std::ofstream(in, std::ios::binary) << RotatedPagesPdf(rotations);
    pdf::TPDFEngine engine;
    EXPECT_EQ(engine.LoadFromFile(in.string()), 1);
    numbers.Stamp(engine);
    EXPECT_EQ(engine.SaveToFile(out.string()), 1);
    EXPECT_EQ(std::system(("qpdf --check '" + out.string() + "' >/dev/null 2>&1").c_str()), 0)
        << testing::CommandOutput("qpdf --check '" + out.string() + "' 2>&1");
    return out;
  }
  fs::path dir;
};

// Defaults: Courier 12 (as the dialog starts), centred, baseline half an inch above the bottom
// edge of the page as shown, for every rotation.
TEST_F(PageNumberStampTest, CentredAtTheVisualBottomForEveryRotation) {
  TPageNumber numbers;
  numbers.Enabled = true;
  numbers.StandardFont = 0;
  auto words = Words(Stamped(numbers, {0, 90, 180, 270, -90}, "rot.pdf"));
  ASSERT_EQ(words.size(), 5u);
  for (const auto& w : words) {
    const bool landscape = w.page == 2 || w.page == 4 || w.page == 5;
    const double width = landscape ? 792 : 612, height = landscape ? 612 : 792;
    SCOPED_TRACE(w.page);
    EXPECT_EQ(w.text, std::to_string(w.page));
    // Upright: a one-digit Courier 12 number is 7.2 points wide and about 12 high.
    EXPECT_NEAR(w.xmax - w.xmin, 7.2, 0.5);
    EXPECT_NEAR((w.xmin + w.xmax) / 2, width / 2, 0.5);
    EXPECT_GT(w.ymax, height - 36 - 12);
    EXPECT_LT(w.ymax, height - 30);
  }
}

// The size counts for every font kind, read from the settings as the dialog stores it.
TEST_F(PageNumberStampTest, StandardFontsTakeTheFontSize) {
  setenv("VELTRANE_HOME", dir.c_str(), 1);
  TPageNumber saved;
  saved.Enabled = true;
  saved.StandardFont = 4;  // Helvetica
  saved.FontSize = 20;
  ASSERT_TRUE(saved.SaveToRegistry());
  TPageNumber numbers;
  numbers.LoadFromRegistry();
  unsetenv("VELTRANE_HOME");
  EXPECT_EQ(numbers.FontSize, 20);
  auto words = Words(Stamped(numbers, {0}, "size.pdf"));
  ASSERT_EQ(words.size(), 1u);
  // Poppler's box of Helvetica is ascent plus descent, 0.925 of the size: 18.5 at 20 (11.1 at 12).
  EXPECT_NEAR(words[0].ymax - words[0].ymin, 18.5, 0.5);
  EXPECT_NEAR(words[0].xmax - words[0].xmin, 20 * 0.556, 0.5);  // the digit "1"
}

TEST_F(PageNumberStampTest, RangeOffsetPrefixAndCorners) {
  TPageNumber numbers;
  numbers.Enabled = true;
  numbers.PageBegin = 2;
  numbers.NumberType = 3;
  numbers.Offset = 4;
  numbers.Prefix = "Page ";
  numbers.Position = 2;  // top right
  numbers.StandardFont = 4;
  auto words = Words(Stamped(numbers, {0, 0, 90}, "range.pdf"));
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0].page, 2);
  EXPECT_EQ(words[0].text, "Page");
  EXPECT_EQ(words[1].text, "iv");
  EXPECT_EQ(words[3].text, "v");
  EXPECT_EQ(words[3].page, 3);
  EXPECT_NEAR(words[1].xmax, 612 - 54, 1);  // right margin 0.75 inch
  EXPECT_NEAR(words[3].xmax, 792 - 54, 1);  // on the rotated page too
  // Baseline half an inch plus the text height (Helvetica box, 13.872 points) below the top.
  EXPECT_GT(words[1].ymin, 36);
  EXPECT_NEAR(words[1].ymax, 36 + 13.872, 4);
}

// A subset font of DejaVu Sans: the glyphs render, and the text comes back through ToUnicode,
// also for a prefix outside Windows-1252.
TEST_F(PageNumberStampTest, SubsetFontRendersAndExtractsUnicode) {
  if (std::system("command -v pdftoppm >/dev/null") != 0) GTEST_SKIP() << "pdftoppm missing";
  TPageNumber numbers;
  numbers.Enabled = true;
  numbers.Prefix = "Seite \xE2\x84\x96 ";
  numbers.Font = PageNumberFont{"DejaVu Sans", 20};
  numbers.Color = 0x0000FF;
  const fs::path out = Stamped(numbers, {0, 180}, "subset.pdf");
  const std::string text = testing::CommandOutput("pdftotext '" + out.string() + "' - 2>/dev/null");
  EXPECT_NE(text.find("Seite \xE2\x84\x96 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Seite \xE2\x84\x96 2"), std::string::npos) << text;
  EXPECT_NE(testing::CommandOutput("pdffonts '" + out.string() + "' 2>/dev/null").find("Type 3"), std::string::npos);
  // Render the bottom strip of page 1 in grey and count the dark pixels.
  testing::CommandOutput("pdftoppm -f 1 -l 1 -r 36 -gray -y 370 -H 26 -x 0 -W 306 '" + out.string() + "' '" +
      (dir / "strip").string() + "'");
  std::ifstream pgm(dir / "strip-1.pgm", std::ios::binary);
  ASSERT_TRUE(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  pgm >> magic >> w >> h >> max;
  pgm.get();
  std::string pixels((std::istreambuf_iterator<char>(pgm)), std::istreambuf_iterator<char>());
  int dark = 0;
  for (unsigned char c : pixels) dark += c < 160;
  EXPECT_GT(dark, 20) << w << "x" << h;
}

}  // namespace
}  // namespace veltrane::postprocess
