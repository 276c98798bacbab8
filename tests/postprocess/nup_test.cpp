// Several pages per sheet through the engine: sheet sizes, cells, and a stamp drawn afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <unistd.h>
#include <vector>

#include "pdf/content/engine.h"
#include "pdf/core/document.h"
#include "postprocess/nup.h"
#include "postprocess/page_number.h"

namespace veltrane::postprocess {
namespace {

namespace fs = std::filesystem;

TEST(LayoutPages, FiveA4PagesFourPerSheetThenNumbered) {
  pdf::TPDFEngine engine;
  engine.SetPageDimensions(595, 842);
  ASSERT_EQ(engine.NewPages2(4, 595, 842), 5);
  for (int p = 1; p <= 5; ++p) {
    engine.SelectPage(p);
    engine.DrawBox(10 * p, 10, 5, 5, 0);
  }
  LayoutPages(engine, NupSettings{4});
  ASSERT_EQ(engine.PageCount(), 2);
  for (int sheet = 1; sheet <= 2; ++sheet) {
    engine.SelectPage(sheet);
    EXPECT_EQ(engine.PageWidth(), 1190);
    EXPECT_EQ(engine.PageHeight(), 1684);
  }
  TPageNumber numbers;
  numbers.Enabled = true;
  numbers.StandardFont = 4;
  numbers.Stamp(engine);

  const fs::path path = fs::temp_directory_path() / ("vel_nup_" + std::to_string(::getpid()) + ".pdf");
  ASSERT_EQ(engine.SaveToFile(path.string()), 1);
  pdf::TPDFDocument saved;
  const bool loaded = saved.LoadFromFile(path.string());
  fs::remove(path);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(saved.PageTree().PageCount(), 2);

  // Cells at (0, 842), (595, 842), (0, 0), (595, 0) on the first sheet; page 5 alone at the top
  // left of the second. The placements sit in one layer, which the stamp's isolation encloses
  // ("q " before it), and the number follows in the last layer.
  const std::regex placement(R"((\S+ 0 0 \S+ \S+ \S+) cm\n0\.1 0 0 0\.1 0 0 cm\n/QQAPXO[0-9a-f]{8} Do\n)");
  const char* cells[2] = {"10 0 0 10 0 842|10 0 0 10 595 842|10 0 0 10 0 0|10 0 0 10 595 0|",
                          "10 0 0 10 0 842|"};
  for (int sheet = 1; sheet <= 2; ++sheet) {
    pdf::TPDFArray* contents = saved.PageTree().FindPage(sheet)->GetValue("Contents", true)->AsArray();
    ASSERT_NE(contents, nullptr);
    std::vector<std::string> layers;
    for (int i = 0; i < contents->Count(); ++i) layers.push_back(contents->GetResolved(i)->AsStream()->Decoded());
    ASSERT_EQ(layers.size(), 3u) << sheet;
    EXPECT_EQ(layers[0], "q ");
    std::string found;
    for (std::sregex_iterator m(layers[1].begin(), layers[1].end(), placement), end; m != end; ++m)
      found += (*m)[1].str() + "|";
    EXPECT_EQ(found, cells[sheet - 1]) << sheet;
    EXPECT_EQ(layers[2].rfind(" Q", 0), 0u) << sheet;
    EXPECT_NE(layers[2].find("(" + std::to_string(sheet) + ")Tj"), std::string::npos) << layers[2];
  }
}

}  // namespace
}  // namespace veltrane::postprocess
