// What the options data loads at creation: the watermark list file and its check states.
#include "app/output_settings_watermarks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace veltrane::app;

namespace {

class WatermarkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("output_settings_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "program");
    std::ofstream(dir_ / "program" / "Default.wm") <<
        "<?xml version=\"1.0\"?>\n<WaterMarks><WatermarkVersion>1.1</WatermarkVersion>"
        "<TextWM Name=\"Draft\"><Text>DRAFT</Text></TextWM><Unknown Name=\"x\"/>"
        "<IamgeWM Name=\"Logo\"/><DynamicWM Name=\"Printed on\"/></WaterMarks>\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(WatermarkFilesTest, ShippedListIsCopiedOnceAndReadInOrder) {
  const auto files = PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  EXPECT_EQ(files.list_file, dir_ / "appdata" / "tarnwick3d" / "Quillet" / "Default.wm");
  const auto items = ReadWatermarkItems(files.list_file);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind + "/" + items[0].name, "TextWM/Draft");
  EXPECT_EQ(items[1].kind + "/" + items[1].name, "IamgeWM/Logo");
  EXPECT_EQ(items[2].kind + "/" + items[2].name, "DynamicWM/Printed on");

  // The user's own list is never replaced by the shipped one.
  std::ofstream(files.list_file) << "<WaterMarks><ShapeWM Name=\"Box\"/></WaterMarks>";
  PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  EXPECT_EQ(ReadWatermarkItems(files.list_file).size(), 1u);
}

TEST_F(WatermarkFilesTest, CheckStatesApplyOnlyWhenTheLineCountMatches) {
  const auto files = PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  struct Case {
    std::string content;
    std::vector<bool> checked;
  };
  const Case cases[] = {
      {"1\r\n0\r\n 1 \r\n", {true, false, true}},
      {"0\nyes\n1\n", {false, false, true}},
      {"1\n1\n", {false, false, false}},       // one line short: nothing is checked
      {"1\n1\n1\n\n", {false, false, false}},  // one line too many
  };
  for (const auto& c : cases) {
    std::ofstream(files.checks_file, std::ios::binary) << c.content;
    auto items = ReadWatermarkItems(files.list_file);
    ApplyCheckStates(items, files.checks_file);
    std::vector<bool> got;
    for (const auto& i : items) got.push_back(i.checked);
    EXPECT_EQ(got, c.checked) << c.content;
  }
}

}  // namespace
