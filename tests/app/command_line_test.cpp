// Exit codes and step order of `veltrane IN OUT`, with the word processor and printer substituted.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrane::app;

namespace {

// Records each service call as text. ReadPrinterResult returns the queued answers in turn and then
// "2". Time only moves when WaitForPrinterAnswer advances now, so the timeout cases run without
// waiting for real.
class FakeServices : public ConversionServices {
 public:
  std::vector<std::string> calls;
  bool ghostscript = true;
  bool opens = true;
  int timeout = 60;
  std::deque<std::string> answers;  // one per poll; "2" once they run out
  bool postprocess_throws = false;

  bool GhostscriptFound() override { return ghostscript; }
  void PrepareHandOffFolder() override { calls.push_back("prepare"); }
  void SetOutputFolder(const fs::path& f) override { calls.push_back("folder " + f.string()); }
  bool OpenDocument(const fs::path& in, bool plain) override {
    // " plain" is added when the document is opened with the plain flag.
    calls.push_back(std::string("open ") + in.filename().string() + (plain ? " plain" : ""));
    return opens;
  }
  void FreeWordProcessor() override { calls.push_back("free"); }
  void RememberDefaultPrinter() override { calls.push_back("remember"); }
  void RestoreDefaultPrinter() override { calls.push_back("restore"); }
  void SetOutputName(const std::string& n) override { calls.push_back("name " + n); }
  void PrintDocument() override { calls.push_back("print"); }
  std::string ReadPrinterResult() override {
    // polls counts every read, including those made after the queue has run out.
    ++polls;
    if (answers.empty()) return "2";
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  void CopyPrinterResult(const fs::path& out) override {
    calls.push_back("copy");
    // The output file is written so that the run sees a real file at the output path.
    std::ofstream(out) << "pdf";
  }
  void PostProcess(const fs::path&) override {
    calls.push_back("postprocess");
    if (postprocess_throws) throw std::runtime_error("step failed");
  }
  int TimeoutSeconds() override { return timeout; }
  void Log(const std::string& line) override { calls.push_back("log " + line); }
  // The converter writes something every 500 ms: each wait ends after at most that long.
  void WaitForPrinterAnswer(std::chrono::milliseconds at_most) override {
    // For example, with 300 ms left the clock moves 300 ms, and with 2 s left it moves 500 ms.
    now += std::min(at_most, std::chrono::milliseconds(500));
  }
  std::chrono::steady_clock::time_point Now() override { return now; }
  std::chrono::steady_clock::time_point now{};
  int polls = 0;
};

class CommandLineTest : public ::testing::Test {
 protected:
  // The inputs are a .docx, an upper-case .TXT and an .odt; the .odt is refused as unsupported
  // input.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("command_line_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "out");
    for (const char* name : {"letter.docx", "notes.TXT", "drawing.odt"}) std::ofstream(dir_ / name) << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string In(const char* name) { return (dir_ / name).string(); }
  std::string Out(const char* name) { return (dir_ / "out" / name).string(); }

  fs::path dir_;
  FakeServices fake_;
};

TEST_F(CommandLineTest, ArgumentChecksRunInOrderBeforeAnythingElse) {
  struct Case {
    std::string in, out;
    bool ghostscript;
    int code;
  };
  // Each case passes the checks before its own. Ghostscript is checked before the input exists, so
  // a missing Ghostscript wins over any other fault. An input that is missing or unsupported wins
  // over an output that is not a PDF. A relative output folder is looked up from the current
  // folder.
  const Case cases[] = {
      {" ", Out("a.pdf"), true, exit_code::kNotCommandLine},
      {In("letter.docx"), "", true, exit_code::kNotCommandLine},
      {In("letter.docx"), Out("a.pdf"), false, exit_code::kNoGhostscript},
      {In("missing.docx"), Out("a.txt"), true, exit_code::kInputMissing},
      {In("letter.docx"), (dir_ / "nowhere" / "a.pdf").string(), true, exit_code::kOutputFolderMissing},
      {In("letter.docx"), "nowhere/a.pdf", true, exit_code::kOutputFolderMissing},
      {In("drawing.odt"), Out("a.txt"), true, exit_code::kUnsupportedInput},
      {In("letter.docx"), Out("a.txt"), true, exit_code::kOutputNotPdf},
      {In("letter.docx"), Out("a"), true, exit_code::kOutputNotPdf},
  };
  for (const auto& c : cases) {
    FakeServices fake;
    fake.ghostscript = c.ghostscript;
    EXPECT_EQ(ConvertCommandLine(c.in, c.out, fake), c.code) << c.in << " -> " << c.out;
    // No recorded service call is made before every argument check has passed.
    EXPECT_TRUE(fake.calls.empty()) << c.in << " -> " << c.out;
  }
}

TEST_F(CommandLineTest, SuccessfulConversionFollowsTheHandOffOrder) {
  // Two "2" answers are followed by "0", so the third poll ends the wait with success.
  fake_.answers = {"2", "2", "0"};
  // The upper-case .TXT input is opened with the plain flag. The .PDF output is accepted, and its
  // stem "Result" becomes the output name.
  EXPECT_EQ(ConvertCommandLine(In("notes.TXT"), Out("Result.PDF"), fake_), exit_code::kConverted);
  const std::string out = Out("Result.PDF");
  // The word processor is freed after printing and polling but before the result is copied, and
  // the default printer is restored last.
  const std::vector<std::string> expected = {
      "prepare", "folder " + (dir_ / "out").string(), "open notes.TXT plain", "remember",
      "name Result", "log Veltrane:-Set Dest PDF name to save(noext) : notes OK ", "print",
      "log Veltrane:-WordObject Printing  DOC ...", "free", "copy", "log Veltrane:- command Create output file ..." + out,
      "postprocess", "restore"};
  EXPECT_EQ(fake_.calls, expected);
  EXPECT_EQ(fake_.polls, 3);
}

TEST_F(CommandLineTest, RelativePathsAreTakenFromTheCurrentFolder) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_ / "out");
  fake_.answers = {"0"};
  const int code = ConvertCommandLine("../letter.docx", "a.pdf", fake_);
  // The old current folder is put back before the assertions, so a failure does not leave the
  // process in dir_/out.
  fs::current_path(old);
  EXPECT_EQ(code, exit_code::kConverted);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "a.pdf"));
  // The output folder is passed on as an absolute path.
  EXPECT_EQ(fake_.calls[1], "folder " + (dir_ / "out").string());
}

TEST_F(CommandLineTest, PrinterAnswersDecideTheCode) {
  struct Case {
    int timeout;
    std::deque<std::string> answers;
    int code, polls;
  };
  const Case cases[] = {
      {3, {}, exit_code::kPrinterTimeout, 7},  // looks at 0, 0.5, ... 3 s, then gives up
      {3, {"2", "2", "2", "2", "2", "2", "0"}, exit_code::kConverted, 7},  // the look at the deadline counts
      {60, {"2", "1"}, exit_code::kPrinterFailed, 2},
      {0, {"0"}, exit_code::kPrinterTimeout, 0},
  };
  for (const auto& c : cases) {
    FakeServices fake;
    fake.timeout = c.timeout;
    fake.answers = c.answers;
    EXPECT_EQ(ConvertCommandLine(In("letter.docx"), Out("a.pdf"), fake), c.code);
    EXPECT_EQ(fake.polls, c.polls);
    // The word processor is freed before the printer's answer is acted on; the default printer is
    // restored on every way out.
    const auto free_at = std::find(fake.calls.begin(), fake.calls.end(), "free");
    ASSERT_NE(free_at, fake.calls.end());
    EXPECT_EQ(std::count(fake.calls.begin(), free_at, std::string("copy")), 0);
    EXPECT_EQ(fake.calls.back(), "restore");
    // The result is copied exactly once when the code is kConverted, and never otherwise.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), std::string("copy")), c.code == exit_code::kConverted);
  }
}

TEST_F(CommandLineTest, DocumentThatDoesNotOpenGives5AndFreesTheWordProcessor) {
  // When the document does not open, the run frees the word processor and stops there. It never
  // prints, and because the printer was not remembered yet, there is nothing to restore.
  fake_.opens = false;
  EXPECT_EQ(ConvertCommandLine(In("letter.docx"), Out("a.pdf"), fake_), exit_code::kUnsupportedInput);
  EXPECT_EQ(fake_.calls.back(), "free");
  EXPECT_EQ(std::count(fake_.calls.begin(), fake_.calls.end(), std::string("print")), 0);
}

TEST_F(CommandLineTest, FailureInPostProcessingStillRestoresThePrinter) {
  fake_.answers = {"0"};
  fake_.postprocess_throws = true;
  // The exception from PostProcess reaches the caller, but the printer has been restored first.
  EXPECT_THROW(ConvertCommandLine(In("letter.docx"), Out("a.pdf"), fake_), std::runtime_error);
  EXPECT_EQ(fake_.calls.back(), "restore");
}

}  // namespace
