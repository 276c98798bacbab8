// `veltrane --batch`: its arguments, its report and its exit codes, with the word processor
// substituted.
#include "app/batch_command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/app/fake_converter.h"

namespace fs = std::filesystem;
using namespace veltrane::app;
using veltrane::testing::FakeConverter;
using veltrane::testing::Read;

namespace {

class BatchCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run side by side apart, and
    // remove_all first clears whatever an earlier, interrupted run left behind.
    dir_ = fs::temp_directory_path() / ("vel_batchcli_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "in");
    // The current folder is saved before it changes so that TearDown can return to it. Relative
    // arguments such as "out" and "in/a.docx" are then resolved inside dir_.
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    // VELTRANE_HOME is pointed inside dir_, so anything the run keeps there is removed with the
    // folder.
    setenv("VELTRANE_HOME", (dir_ / "home").c_str(), 1);
    // Each input holds its own name, so the FakeConverter output "pdf of <name>" shows which input
    // produced a given PDF.
    for (const char* n : {"a.docx", "b.doc", "c.rtf"}) std::ofstream(dir_ / "in" / n) << n;
  }
  void TearDown() override {
    // The old current folder comes back before dir_ is removed, so the process is never left in a
    // deleted folder.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    unsetenv("VELTRANE_HOME");
  }
  // Parses the arguments and then runs them. A parse failure is reported as a test failure and
  // returns -1, so the later expectations still run. err_ is emptied first, so each call's report
  // is checked on its own.
  int Run(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = ParseBatchArguments(args, &error);
    EXPECT_TRUE(parsed) << error;
    if (!parsed) return -1;
    err_.str("");
    return RunBatch(*parsed, converter_, err_, false, cancel_);
  }

  fs::path dir_, old_cwd_;
  FakeConverter converter_;
  std::ostringstream err_;
  std::atomic<bool> cancel_{false};
};

TEST_F(BatchCommandLineTest, ArgumentsThatDoNotFitAreRefused) {
  // Each of these argument sets must be refused. Among them are an empty set, an output folder
  // with no documents, documents mixed with --list, and --jobs values of 0, 17, "2x" and "-1". A
  // value of 3 is accepted further down.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"out"},
      {"out", "a.doc", "--list", "l.txt"},
      {"out", "--list"},
      {"out", "a.doc", "--subfolders"},
      {"out", "a.doc", "--merge", "all.docx"},
      {"out", "--bogus", "a.doc"},
      {"out", "a.doc", "--jobs", "0"},
      {"out", "a.doc", "--jobs", "17"},
      {"out", "a.doc", "--jobs", "2x"},
      {"out", "a.doc", "--jobs", "-1"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseBatchArguments(args, &error)) << ::testing::PrintToString(args);
    // A refusal must always come with a message, not only a false result.
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  const auto a = ParseBatchArguments({"out", "--folder", "in", "--filter", "*.rtf", "--subfolders", "--merge",
                                      "m.pdf", "--log", "r.csv", "--jobs", "3"},
                                     &error);
  ASSERT_TRUE(a) << error;
  // The output folder, the folder to scan, the merge target and the log are all made absolute
  // against the current folder, here dir_.
  EXPECT_EQ(a->output_folder, dir_ / "out");  // relative to the current folder
  EXPECT_EQ(a->folder, dir_ / "in");
  EXPECT_EQ(a->merge_target, dir_ / "m.pdf");
  EXPECT_EQ(a->log_file, dir_ / "r.csv");
  EXPECT_TRUE(a->subfolders);
  EXPECT_EQ(a->jobs, 3);
  // Without --jobs, one job runs at a time.
  EXPECT_EQ(ParseBatchArguments({"out", "a.doc"}, &error)->jobs, 1);
  // "--" ends the options, so "-odd.doc" is taken as a document name and not as an unknown option.
  const auto dashed = ParseBatchArguments({"out", "--", "-odd.doc"}, &error);
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->documents, std::vector<std::string>{(dir_ / "-odd.doc").string()});
}

TEST_F(BatchCommandLineTest, ExitCodesAndOneLinePerJob) {
  // a.docx is named twice, but b.doc is reported as "[2/2]", so only two jobs run. a.pdf holds
  // a.docx's output, not a numbered copy.
  EXPECT_EQ(Run({"out", "in/a.docx", "in/b.doc", "in/a.docx"}), batch_exit_code::kAllConverted);
  EXPECT_EQ(Read(dir_ / "out" / "a.pdf"), "pdf of a.docx;processed");
  EXPECT_NE(err_.str().find("veltrane: [2/2] converted: " + (dir_ / "in" / "b.doc").string() + " -> " +
                            (dir_ / "out" / "b.pdf").string() + "\n"),
            std::string::npos)
      << err_.str();

  // b.doc cannot be opened and missing.doc does not exist. Both count as failures, so 1 of 3
  // converts and the exit code is kSomeFailed.
  converter_.unopenable = {"b.doc"};
  EXPECT_EQ(Run({"out", "in/a.docx", "in/b.doc", "in/missing.doc"}), batch_exit_code::kSomeFailed);
  EXPECT_NE(err_.str().find("1 of 3 documents converted, 2 failed"), std::string::npos) << err_.str();

  // The arguments parse, because Run expects that, but the run itself refuses the missing output
  // folder with kBadArguments.
  EXPECT_EQ(Run({"missing-out", "in/a.docx"}), batch_exit_code::kBadArguments);

  // cancel_ is set before the run starts, so the only job is reported as cancelled. The flag stays
  // set, and this is the last run of the test.
  cancel_ = true;
  EXPECT_EQ(Run({"out", "in/a.docx"}), batch_exit_code::kCancelled);
  EXPECT_NE(err_.str().find("veltrane: [1/1] cancelled: " + (dir_ / "in" / "a.docx").string() + "\n"),
            std::string::npos)
      << err_.str();
}

TEST_F(BatchCommandLineTest, ListFolderMergeAndLog) {
  // The list file ends its lines in CRLF. The CR is dropped, and the list order is kept: c.rtf is
  // merged before a.docx.
  std::ofstream(dir_ / "list.txt") << "in/c.rtf\r\nin/a.docx\r\n";
  EXPECT_EQ(Run({"out", "--list", "list.txt", "--merge", "out/all.pdf", "--log", "run.csv"}),
            batch_exit_code::kAllConverted);
  // Both conversions are joined in list order and then processed once as a whole, giving the
  // single "processed" at the end.
  EXPECT_EQ(Read(dir_ / "out" / "all.pdf"), "pdf of c.rtf;pdf of a.docx;processed");
  const std::string log = Read(dir_ / "run.csv");
  // The log quotes the input and output cells. The output of a merged job is the merge target, not
  // an intermediate file.
  EXPECT_NE(log.find("\"" + (dir_ / "in" / "c.rtf").string() + "\",\"" + (dir_ / "out" / "all.pdf").string() + "\""),
            std::string::npos)
      << log;

  // "*.doc*" matches a.docx and b.doc but not c.rtf, so no c.pdf appears.
  EXPECT_EQ(Run({"out", "--folder", "in", "--filter", "*.doc*"}), batch_exit_code::kAllConverted);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "b.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "c.pdf"));
}

}  // namespace
