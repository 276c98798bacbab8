// Captured pages drawn by the engine share the page's layer state with the other drawing calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "pdf/content/engine.h"

namespace veltrane::pdf {
namespace {

namespace fs = std::filesystem;

TEST(EngineCapture, CapturedPageAndBoxesDrawnAroundItLandInOneLayer) {
  TPDFEngine engine;
  engine.SetOrigin(1);
  ASSERT_EQ(engine.NewPages(1), 2);
  ASSERT_EQ(engine.SelectPage(1), 1);
  engine.DrawEllipse(100, 100, 50, 50, 0);
  const int captured = engine.CapturePageEx(1, 0);
  ASSERT_NE(captured, 0);
  ASSERT_EQ(engine.PageCount(), 1);
  ASSERT_EQ(engine.SelectPage(1), 1);

  engine.DrawBox(10, 10, 20, 20, 0);
  ASSERT_EQ(engine.DrawCapturedPage(captured, 0, 0, 306, 396), 1);
  engine.DrawBox(40, 40, 20, 20, 0);
  ASSERT_EQ(engine.DrawRotatedCapturedPage(captured, 0, 792, 306, 396, 90), 1);
  EXPECT_EQ(engine.DrawCapturedPage(captured + 1000, 0, 0, 10, 10), 0);

  const fs::path path = fs::temp_directory_path() / ("vel_capture_" + std::to_string(::getpid()) + ".pdf");
  ASSERT_EQ(engine.SaveToFile(path.string()), 1);
  std::ifstream in(path, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int checked = std::system(("qpdf --check '" + path.string() + "' >/dev/null 2>&1").c_str());
  fs::remove(path);
  EXPECT_EQ(checked, 0);

  // Both boxes and both placements, in drawing order, inside one content stream.
  const std::regex layer(
      R"(stream\n[^]*?10 762 20 20 re\nS\n[^]*?(/QQAPXO[0-9a-f]{8}) Do\nQ\n[^]*?40 732 20 20 re\nS\n)"
      R"([^]*?\1 Do\nQ\n[^]*?endstream)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(pdf, match, layer));
  EXPECT_EQ(match.str().find("endstream"), match.str().size() - 9);
  // Registered in the page's resources under the name drawn.
  EXPECT_TRUE(std::regex_search(pdf, std::regex("/XObject <<\\s*" + match[1].str() + R"( \d+ 0 R\s*>>)")));
}

}  // namespace
}  // namespace veltrane::pdf
