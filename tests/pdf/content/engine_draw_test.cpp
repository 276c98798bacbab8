// The engine's drawing and font methods, judged on the saved file (and by pdffonts/qpdf).
#include <gtest/gtest.h>

#include "tests/support/command_output.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdf/content/engine.h"

namespace veltrane::pdf {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder named after the process ID and removes it in TearDown. Saved
// writes the file there and leaves its path in path for the qpdf, pdffonts and pdftotext checks.
class EngineDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vel_draw_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Saves the engine's document and returns the file's bytes.
  std::string Saved(TPDFEngine& engine, const char* name) {
    path = dir / name;
    EXPECT_EQ(engine.SaveToFile(path.string()), 1);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Counts occurrences, overlapping ones included, because each search restarts one character past
  // the last hit.
  static size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  fs::path dir, path;
};

TEST_F(EngineDrawTest, StandardFontsAndMeasuring) {
  TPDFEngine engine;
  const int helvetica = engine.AddStandardFont(4);
  ASSERT_NE(helvetica, 0);
  EXPECT_EQ(engine.GetTextSize(), 12);
  EXPECT_NEAR(engine.GetTextHeight(), 13.872, 1e-9);
  engine.SetTextSize(10);
  EXPECT_NEAR(engine.GetTextWidth("AV"), 13.34, 1e-9);  // no kerning applied
  // Tab and newline add no width, so the result equals that of plain "AV".
  EXPECT_NEAR(engine.GetTextWidth("A\tV\n"), 13.34, 1e-9);
  engine.SetMeasurementUnits(2);
  // Units 2 gives inches: the same 13.34 points divided by 72.
  EXPECT_NEAR(engine.GetTextWidth("AV"), 13.34 / 72, 1e-12);
  engine.SetMeasurementUnits(0);
  EXPECT_NE(engine.AddStandardFont(12), 0);
  // Font 14 is refused with 0, while 12 is accepted and shows up in the saved file as the Symbol
  // font.
  EXPECT_EQ(engine.AddStandardFont(14), 0);
  EXPECT_EQ(engine.SelectFont(helvetica), 1);
  EXPECT_EQ(engine.SelectFont(9999), 0);
  EXPECT_EQ(engine.DrawRotatedText(100, 200, 90, "A\tB"), 1);
  // Empty text is refused with 0, and so is an angle of 361.
  EXPECT_EQ(engine.DrawRotatedText(100, 200, 90, ""), 0);
  EXPECT_EQ(engine.DrawRotatedText(100, 200, 361, "A"), 0);
  const std::string pdf = Saved(engine, "std.pdf");
  EXPECT_NE(pdf.find("/BaseFont /Helvetica"), std::string::npos);
  EXPECT_NE(pdf.find("/Encoding /WinAnsiEncoding"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseFont /Symbol"), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Encoding"), 1u);  // Symbol has none
  // Standard fonts are written without a /Widths array.
  EXPECT_EQ(pdf.find("/Widths"), std::string::npos);
  // The 90-degree text turns the coordinate system with a cm placed before the text state is set.
  EXPECT_NE(pdf.find("0 1 -1 0 100 200 cm\n0 Tr\n/QQAPF"), std::string::npos);
  // After ET the turn and the move to 100,200 are undone, so later drawing is upright. The tab in
  // "A\tB" is dropped from the shown text.
  EXPECT_NE(pdf.find(" 12 Tf\n0 0 0 rg\n100 Tz\n0 Ts\n0 Tw 0 Tc\nBT\n1 0 0 1 0 0 Tm\n(AB)Tj\nET\n"
                     "0 -1 1 0 0 0 cm\n1 0 0 1 -100 -200 cm\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("/LC /VERE"), std::string::npos);
}

TEST_F(EngineDrawTest, TransparencyStatesAndBoxesInUnits) {
  TPDFEngine engine;
  EXPECT_EQ(engine.SetTransparency(101), 0);
  EXPECT_EQ(engine.SetTransparency(50), 1);
  // Repeating the same transparency is accepted, and the check below shows it writes the same
  // state name a second time.
  EXPECT_EQ(engine.SetTransparency(50), 1);
  EXPECT_EQ(engine.SetTransparency(0), 1);
  engine.SetMeasurementUnits(1);
  engine.SetOrigin(1);
  // In millimetres with a top-left origin, 10 mm is 28.3464 points. The bottom edge is then 792 -
  // 28.3464 - 56.6929 = 706.9606.
  engine.DrawBox(10, 10, 50, 20, 0);
  const std::string pdf = Saved(engine, "gs.pdf");
  // There are two graphics states, one for 50 and one for 0; the repeated 50 reuses the first.
  EXPECT_EQ(Count(pdf, "/Type /ExtGState"), 2u);
  EXPECT_NE(pdf.find("/ca 0.5"), std::string::npos);
  EXPECT_NE(pdf.find("/CA 1"), std::string::npos);
  const size_t first = pdf.find(" gs\n/QQAPGS");
  ASSERT_NE(first, std::string::npos);
  // The state name is the 15 characters before " gs", starting with /QQAPGS.
  const std::string name = pdf.substr(first - 15, 15);
  EXPECT_EQ(name.substr(0, 7), "/QQAPGS");
  EXPECT_NE(pdf.find(name + " gs\n" + name + " gs\n/QQAPGS"), std::string::npos);
  // Top-left corner 10 mm from the left and 10 mm below the top of a 792-point page.
  EXPECT_NE(pdf.find("28.3464 706.9606 141.7322 56.6929 re\nS\n"), std::string::npos);
  EXPECT_EQ(std::system(("qpdf --check '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);
}

TEST_F(EngineDrawTest, TrueTypeAndSubsetFonts) {
  TPDFEngine engine;
  // A second argument of 0 or 20 is refused with 0, while 2 succeeds below.
  EXPECT_EQ(engine.AddSubsettedFont("DejaVu Sans", 0, u"x"), 0);
  EXPECT_EQ(engine.AddSubsettedFont("DejaVu Sans", 20, u"x"), 0);
  const int subset = engine.AddSubsettedFont("DejaVu Sans", 2, u"Hello");
  ASSERT_NE(subset, 0);
  EXPECT_EQ(engine.DrawRotatedText(72, 72, 0, "Hello, Hi"), 1);  // ",", " ", "i" left out
  ASSERT_NE(engine.AddTrueTypeFont("DejaVu Sans", 1), 0);
  EXPECT_EQ(engine.DrawRotatedText(72, 144, 0, "Embedded"), 1);
  ASSERT_NE(engine.AddTrueTypeFont("Liberation Serif [Bold]", 0), 0);
  EXPECT_EQ(engine.DrawRotatedText(72, 216, 0, "By name"), 1);
  const std::string pdf = Saved(engine, "tt.pdf");
  EXPECT_NE(pdf.find("(HelloH)Tj"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseFont /LiberationSerif,Bold"), std::string::npos);
  // The subset is written as a Type3 font whose codes run from 72 to 111, the lowest and highest
  // codes of H, e, l and o.
  EXPECT_NE(pdf.find("/Subtype /Type3"), std::string::npos);
  EXPECT_NE(pdf.find("/FirstChar 72"), std::string::npos);
  EXPECT_NE(pdf.find("/LastChar 111"), std::string::npos);
  // Glyph names carry the code in hex: 72 is 0x48, so it becomes /AP0048.
  EXPECT_NE(pdf.find("72 /AP0048 101 /AP0065 108 /AP006C 111 /AP006F"), std::string::npos);
  EXPECT_NE(pdf.find("/FontMatrix [ 0.001 0 0 0.001 0 0 ]"), std::string::npos);
  // The font-table checks below need pdffonts; without it the test is skipped, not failed.
  if (std::system("command -v pdffonts >/dev/null") != 0) GTEST_SKIP() << "pdffonts missing";
  const std::string fonts = testing::CommandOutput("pdffonts '" + path.string() + "' 2>/dev/null");
  // name, type, encoding, emb, sub, uni: the embedded DejaVu says "yes" in the emb column.
  EXPECT_NE(fonts.find("DejaVuSans                           TrueType          WinAnsi          yes"), std::string::npos) << fonts;
  // Added with 0 instead of 1, the font is not embedded. The bracketed style becomes a comma
  // suffix on the name with its space removed.
  EXPECT_NE(fonts.find("LiberationSerif,Bold                 TrueType          WinAnsi          no"), std::string::npos) << fonts;
  EXPECT_EQ(std::system(("qpdf --check '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(testing::CommandOutput("pdftotext '" + path.string() + "' - 2>/dev/null").find("HelloH"), std::string::npos);
}

// A code page in braces: the upper half is named by its characters and text maps through it.
TEST_F(EngineDrawTest, TrueTypeFontWithCodePage) {
  TPDFEngine engine;
  ASSERT_NE(engine.AddTrueTypeFont("DejaVu Sans {1251}", 0), 0);
  EXPECT_EQ(engine.DrawRotatedTextUtf8(72, 72, 0, "\xD0\x96x\xE2\x82\xAC"), 1);  // Zhe, x, euro
  const std::string pdf = Saved(engine, "cp.pdf");
  EXPECT_NE(pdf.find("/BaseFont /DejaVuSans"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseEncoding /WinAnsiEncoding"), std::string::npos);
  EXPECT_NE(pdf.find("/Differences [ 128 /uni0402 /uni0403"), std::string::npos);
  // The UTF-8 input is converted through the code page, so each of the three characters becomes
  // one byte of the shown string.
  EXPECT_NE(pdf.find("(\xC6x\x88)Tj"), std::string::npos);
  // When pdftotext is present, the extracted text must equal the UTF-8 input.
  if (std::system("command -v pdftotext >/dev/null") == 0) {
    EXPECT_NE(testing::CommandOutput("pdftotext '" + path.string() + "' - 2>/dev/null").find("\xD0\x96x\xE2\x82\xAC"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace veltrane::pdf
