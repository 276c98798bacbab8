/*
 * Tests TPageNumber: PageTexts builds the text for each numbered page from the range, style,
 * offset and prefix; NumberBaseline places the text for each rotation and position inside a crop
 * box; and the settings round-trip through the registry under a temporary VELTRANE_HOME.
 */
#include "postprocess/page_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/registry.h"
#include "postprocess/page_number_position.h"

namespace veltrane::postprocess {
namespace {

// By default every page is numbered from 1.
TEST(PageNumber, TextsOfTheNumberedRange) {
  TPageNumber n;
  EXPECT_EQ(n.PageTexts(3), (std::vector<std::string>{"1", "2", "3"}));
  // Starting at page 3 of 5 gives three texts, and numbering still begins at 1.
  n.PageBegin = 3;
  EXPECT_EQ(n.PageTexts(5), (std::vector<std::string>{"1", "2", "3"}));
  n.PageBegin = 1;
  n.NumberType = 3;
  // With lower Roman and Offset 4, the first page reads iv and the second v.
  n.Offset = 4;
  n.Prefix = "Page ";
  EXPECT_EQ(n.PageTexts(2), (std::vector<std::string>{"Page iv", "Page v"}));
  n.PageEnd = 9;  // beyond the page count: up to the last page
  EXPECT_EQ(n.PageTexts(2).size(), 2u);
  n.PageBegin = 4;
  // A start after the end gives no texts.
  n.PageEnd = 2;
  EXPECT_TRUE(n.PageTexts(5).empty());
  // Type 6 has no style, so PageTexts throws a runtime_error with exactly this message.
  n.NumberType = 6;
  EXPECT_THROW(
      {
        try {
          n.PageTexts(5);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "INNER ERROR. UNKNOW PAGENUMBER TYPE!");
          throw;
        }
      },
      std::runtime_error);
}

// The number reads upright at the visual edge: check each rotation against the crop box
// (L 10, T 20, W 600, H 800, R 610, B 820) with tw 1, th 0.2, h 0.75, v 0.5.
TEST(PageNumber, BaselineTableForEveryRotation) {
  const PageBoxEdges box{10, 20, 600, 800, 610, 820};
  struct Case { int rotation, position; double x, y; } cases[] = {
      {0, 0, 10.75, 20.7},  {0, 1, 309.5, 20.7},  {0, 2, 608.25, 20.7}, {0, 3, 10.75, 819.5},
      {0, 4, 309.5, 819.5}, {0, 5, 608.25, 819.5}, {0, 9, 10.75, 20.5}, {45, 4, 309.5, 819.5},
      {90, 0, 10.7, 819.25}, {90, 1, 10.7, 420.5}, {90, 2, 10.7, 21.75}, {90, 3, 609.5, 819.25},
      {90, 4, 609.5, 420.5}, {90, 5, 609.5, 21.75}, {90, 7, 10.7, 819.25},
      {180, 0, 609.25, 819.3}, {180, 1, 310.5, 819.3}, {180, 2, 11.75, 819.3}, {180, 3, 609.25, 20.5},
      {180, 4, 310.5, 20.5}, {180, 5, 11.75, 20.5}, {180, 6, 609.25, 819.3},
      {270, 0, 609.3, 20.75}, {270, 1, 609.3, 419.5}, {270, 2, 609.3, 818.25}, {270, 3, 10.5, 20.75},
      {270, 4, 10.5, 419.5}, {270, 5, 10.5, 818.25}, {270, 8, 609.3, 21.75},
  };
  // For rotation 0: position 0 gives x = L + h = 10.75 and y = T + v + th = 20.7; position 1
  // centres x at 10 + (600 - 1) / 2 = 309.5; position 2 gives x = R - h - tw = 608.25; positions 3
  // to 5 give y = B - v = 819.5.
  for (const auto& c : cases) {
    NumberPoint p = NumberBaseline(c.rotation, c.position, box, 1, 0.2, 0.75, 0.5);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.rotation << "/" << c.position;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.rotation << "/" << c.position;
  }
}

TEST(PageNumber, RegistryGroupRoundTripAndPartialRead) {
  // The home folder is per process and cleared first, so no saved key exists at the start.
  const auto home = std::filesystem::temp_directory_path() / ("vel_pn_" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  ::setenv("VELTRANE_HOME", home.c_str(), 1);
  TPageNumber fresh;
  fresh.LoadFromRegistry();  // no key: defaults stay
  EXPECT_FALSE(fresh.Enabled);

  TPageNumber saved;
  saved.Enabled = true;
  saved.PageBegin = 2;
  saved.Offset = -1;
  saved.NumberType = 2;
  saved.Position = 5;
  saved.Color = 0x0000FF;
  saved.Prefix = "Seite \xE2\x84\x96 ";
  saved.Font = PageNumberFont{"DejaVu Sans", 9};
  ASSERT_TRUE(saved.SaveToRegistry());
  TPageNumber loaded;
  loaded.LoadFromRegistry();
  EXPECT_TRUE(loaded.Enabled);
  EXPECT_EQ(loaded.PageBegin, 2);
  EXPECT_EQ(loaded.Offset, -1);
  EXPECT_EQ(loaded.NumberType, 2);
  EXPECT_EQ(loaded.Position, 5);
  EXPECT_EQ(loaded.Color, 0x0000FFu);
  EXPECT_EQ(loaded.Prefix, saved.Prefix);
  ASSERT_TRUE(loaded.Font);
  EXPECT_EQ(loaded.Font->name, "DejaVu Sans");
  EXPECT_EQ(loaded.Font->size, 9);
  // A named font leaves StandardFont at -1.
  EXPECT_EQ(loaded.StandardFont, -1);

  // A standard font name picks the standard font; a missing value ends the reading there.
  platform::Registry reg(platform::Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKey(kPageNumberRegistryKey, false));
  reg.WriteString("FontName", "helveticabold");
  reg.DeleteValue("FontSize");
  reg.DeleteValue("Color");
  TPageNumber partial;
  partial.LoadFromRegistry();
  // With Color gone, Position still loads, but Color stays 0 and the font name is not applied.
  EXPECT_EQ(partial.Position, 5);
  EXPECT_EQ(partial.Color, 0u);
  EXPECT_EQ(partial.StandardFont, -1);
  reg.WriteDWord("Color", 7);
  partial.LoadFromRegistry();
  // Once Color is back, helveticabold picks standard font 5 and clears the named font, even with
  // FontSize still missing.
  EXPECT_EQ(partial.StandardFont, 5);
  EXPECT_FALSE(partial.Font);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace veltrane::postprocess
