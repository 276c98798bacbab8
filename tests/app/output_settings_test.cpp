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
  // The shipped list is copied into appdata under a fixed vendor path, and the returned paths are
  // the ones that the load and save calls use.
  const auto files = PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  EXPECT_EQ(files.list_file, dir_ / "appdata" / "tarnwick3d" / "Quillet" / "Default.wm");
  const auto items = LoadWatermarks(files);
  // Four elements give three items: the Unknown element is dropped without an error, IamgeWM loads
  // as the image kind and DynamicWM as the live kind, in file order.
  ASSERT_EQ(items.list.Count(), 3);
  EXPECT_TRUE(items.errors.empty());
  EXPECT_EQ(items.list[0].Kind(), veltrane::watermark::kTextKind);
  EXPECT_EQ(items.list[0].Name, "Draft");
  EXPECT_EQ(items.list[1].Kind(), veltrane::watermark::kImageKind);
  EXPECT_EQ(items.list[1].Name, "Logo");
  EXPECT_EQ(items.list[2].Kind(), veltrane::watermark::kLiveKind);
  EXPECT_EQ(items.list[2].Name, "Printed on");

  // The user's own list is never replaced by the shipped one.
  std::ofstream(files.list_file) << "<WaterMarks><ShapeWM Name=\"Box\"/></WaterMarks>";
  // The second preparation finds a list file already in place and leaves it alone, so the
  // one-entry user list is what loads.
  PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  EXPECT_EQ(LoadWatermarks(files).list.Count(), 1);
}

TEST_F(WatermarkFilesTest, CheckStatesApplyOnlyWhenTheLineCountMatches) {
  const auto files = PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  struct Case {
    std::string content;
    std::vector<bool> checked;
  };
  // Check lines are trimmed and may end in CRLF; any value other than 1, such as "yes", is
  // unchecked; the states apply only when the line count equals the three list entries, and a
  // trailing empty line counts as an extra line.
  const Case cases[] = {
      {"1\r\n0\r\n 1 \r\n", {true, false, true}},
      {"0\nyes\n1\n", {false, false, true}},
      {"1\n1\n", {false, false, false}},       // one line short: nothing is checked
      {"1\n1\n1\n\n", {false, false, false}},  // one line too many
  };
  for (const auto& c : cases) {
    // Binary mode writes the \r\n bytes unchanged.
    std::ofstream(files.checks_file, std::ios::binary) << c.content;
    EXPECT_EQ(LoadWatermarks(files).checked, c.checked) << c.content;
  }
}

TEST_F(WatermarkFilesTest, ABadFileIsKeptAsideAndSavingWritesListAndChecksTogether) {
  const auto files = PrepareWatermarkFiles(dir_ / "appdata", dir_ / "program");
  const std::string bad =
      "<WaterMarks><TextWM Name=\"A\"><Opacity>many</Opacity></TextWM><TextWM Name=\"B\"/></WaterMarks>";
  // A bad value in entry A produces one error but does not stop parsing, and the unreadable file
  // is kept unchanged beside the list under a ".bad" suffix.
  std::ofstream(files.list_file) << bad;
  std::ofstream(files.checks_file) << "0\n1\n";
  auto w = LoadWatermarks(files);
  EXPECT_EQ(w.errors.size(), 1u);
  ASSERT_EQ(w.list.Count(), 2);  // the entry after the bad value is still there
  EXPECT_EQ(w.checked, (std::vector<bool>{false, true}));
  std::ifstream kept(files.list_file.string() + ".bad");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bad);
  // Checked() keeps only the entries whose state is true, which here is B alone.
  ASSERT_EQ(w.Checked().Count(), 1);
  EXPECT_EQ(w.Checked()[0].Name, "B");

  w.list.Add(std::make_shared<veltrane::watermark::TWaterMark>("C", veltrane::watermark::kShapeKind));
  w.checked.push_back(true);
  // Saving writes the list and the check states; reloading gives three entries, no errors, and
  // states that match the vector in memory.
  ASSERT_TRUE(SaveWatermarks(files, w));
  const auto back = LoadWatermarks(files);
  EXPECT_TRUE(back.errors.empty());
  EXPECT_EQ(back.list.Count(), 3);
  EXPECT_EQ(back.checked, (std::vector<bool>{false, true, true}));
  // A list that cannot be written leaves both files as they were.
  fs::remove(files.list_file);
  fs::create_directory(files.list_file);
  w.checked = {true, true, true};
  EXPECT_FALSE(SaveWatermarks(files, w));
  std::ifstream checks(files.checks_file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(checks), {}), "0\r\n1\r\n1\r\n");
}

}  // namespace
