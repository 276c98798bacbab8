// The driver's order, its skips and its all-or-nothing replacement of the output file.
#include "postprocess/pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrane::postprocess;

namespace {

// Reads the file's exact bytes, so the content checks compare precisely; a file that cannot be
// opened yields an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records the calls and writes "processed" on save; can be made to fail at one step.
class RecordingSteps : public PipelineSteps {
 public:
  // Step names in the order they were called; the watermark step records the output's file name
  // after a colon.
  std::vector<std::string> calls;
  // A name prefix: the first call whose name starts with it throws after being recorded, so
  // calls.back() is the step that failed.
  std::string fail_at;
  bool open_ok = true;
  bool save_ok = true;

  // The comma operator records the call first, which may throw, and only then returns open_ok.
  bool Open(const fs::path&) override { return Call("open"), open_ok; }
  void LayOutSheets() override { Call("sheets"); }
  void NumberPages() override { Call("numbers"); }
  void WriteProperties() override { Call("properties"); }
  void ApplyViewerSettings() override { Call("viewer"); }
  void ApplyWatermarks(const fs::path& output) override { Call("watermarks:" + output.filename().string()); }
  void BuildBookmarks() override { Call("bookmarks"); }
  void ApplySecurity() override { Call("security"); }
  bool Save(const fs::path& to) override {
    Call("save");
    if (!save_ok) return false;
    // Writes to whatever path the driver passes; the folder checks later show that this path never
    // remains beside the output.
    std::ofstream(to, std::ios::binary) << "processed";
    return true;
  }

 private:
  void Call(const std::string& name) {
    calls.push_back(name);
    // rfind at position 0 is a starts-with test, so "watermarks" would also match
    // "watermarks:report.pdf".
    if (!fail_at.empty() && name.rfind(fail_at, 0) == 0) throw std::runtime_error("step failed: " + name);
  }
};

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from sharing a folder.
    dir_ = fs::temp_directory_path() / ("pipeline_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    out_ = dir_ / "report.pdf";
    std::ofstream(out_, std::ios::binary) << "printed";
    // This mode is what the first test expects the replaced file to keep.
    fs::permissions(out_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  }
  void TearDown() override { fs::remove_all(dir_); }

  PipelineResult Run(PipelineOrder order) {
    return RunPipeline(order, out_, steps_, [this](const std::string& line) { log_.push_back(line); });
  }
  // Only the output itself may be left in the folder: no temporary file survives.
  void ExpectOnlyOutputInFolder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
  }

  fs::path dir_, out_;
  RecordingSteps steps_;
  std::vector<std::string> log_;
};

TEST_F(PipelineTest, EachVariantRunsItsStepsInItsOwnOrder) {
  struct Case {
    PipelineOrder order;
    std::vector<std::string> calls;
    std::vector<std::string> log;
  };
  // Both orders log this line; only Batch logs the creation line before it.
  const std::string add = "Veltrane:-AddWatermark : " + out_.string() + " OK ";
  // Batch lays out sheets and applies viewer settings before watermarks; CommandLine never lays
  // out sheets and applies watermarks before the viewer settings.
  const Case cases[] = {
      {PipelineOrder::Batch,
       {"open", "sheets", "numbers", "properties", "viewer", "watermarks:report.pdf", "bookmarks", "security", "save"},
       {"Veltrane:-Create Outpdf File fullname: " + out_.string(), add}},
      {PipelineOrder::CommandLine,
       {"open", "numbers", "properties", "watermarks:report.pdf", "viewer", "bookmarks", "security", "save"},
       {add}},
  };
  for (const auto& c : cases) {
    steps_.calls.clear();
    log_.clear();
    // Restores the printed content, because the previous case replaced it with "processed".
    std::ofstream(out_, std::ios::binary) << "printed";
    EXPECT_EQ(Run(c.order), PipelineResult::Saved);
    EXPECT_EQ(steps_.calls, c.calls);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(Slurp(out_), "processed");
    // The replaced file keeps the permissions the printed one had, not those of a temporary file.
    EXPECT_EQ(fs::status(out_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ExpectOnlyOutputInFolder();
  }
}

TEST_F(PipelineTest, MissingOrUnreadableOutputIsSkippedAndLeftAlone) {
  steps_.open_ok = false;
  // When Open reports failure, no later step runs, the result is NotOpened and the file keeps its
  // content.
  EXPECT_EQ(Run(PipelineOrder::Batch), PipelineResult::NotOpened);
  EXPECT_EQ(steps_.calls, std::vector<std::string>{"open"});
  EXPECT_EQ(Slurp(out_), "printed");

  steps_.calls.clear();
  log_.clear();
  fs::remove(out_);
  // With no file at all, no step is called, but Batch has already logged its creation line.
  EXPECT_EQ(Run(PipelineOrder::Batch), PipelineResult::NoFile);
  EXPECT_TRUE(steps_.calls.empty());
  EXPECT_EQ(log_, std::vector<std::string>{"Veltrane:-Create Outpdf File fullname: " + out_.string()});
}

TEST_F(PipelineTest, AFailingStepOrSaveLeavesThePrintedFileUntouched) {
  steps_.fail_at = "bookmarks";
  // A step's exception propagates out of RunPipeline instead of becoming a result value.
  EXPECT_THROW(Run(PipelineOrder::Batch), std::runtime_error);
  EXPECT_EQ(steps_.calls.back(), "bookmarks");
  EXPECT_EQ(Slurp(out_), "printed");
  ExpectOnlyOutputInFolder();

  steps_.fail_at.clear();
  steps_.save_ok = false;
  // A Save that returns false gives SaveFailed rather than an exception, and the printed file
  // stays as it was.
  EXPECT_EQ(Run(PipelineOrder::CommandLine), PipelineResult::SaveFailed);
  EXPECT_EQ(Slurp(out_), "printed");
  ExpectOnlyOutputInFolder();
}

TEST(BatchOutputPath, SingleNameWinsUnlessBlank) {
  EXPECT_EQ(BatchOutputPath("/x/all.pdf", "/out", "/in/a.b.docx"), fs::path("/x/all.pdf"));
  // A name made only of blanks counts as unset; the output folder then gets the input's name with
  // only its last extension replaced, so "a.b.docx" becomes "a.b.pdf" and an upper-case ".DOC" is
  // replaced too.
  EXPECT_EQ(BatchOutputPath(" \t", "/out", "/in/a.b.docx"), fs::path("/out/a.b.pdf"));
  EXPECT_EQ(BatchOutputPath("", "/out", "/in/letter.DOC"), fs::path("/out/letter.pdf"));
}

}  // namespace
