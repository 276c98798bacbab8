// The virtual printer's converter with the real Ghostscript, and ending only our own converters.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "convert/handoff.h"
#include "convert/printer_spooler.h"
#include "tests/convert/file_bytes.h"
#include "platform/printer_table.h"

namespace veltrane::convert {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Put;

int RunProgram(const std::vector<std::string>& argv) {
  int code = -1;
  WaitForProcess(StartProcess(argv), std::chrono::seconds(60), &code);
  return code;
}

const char kPostScript[] =
    "%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n"
    "72 700 moveto (Spooled by the printer) show showpage\n";

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-converter-XXXXXX";
    home_ = mkdtemp(pattern);
    setenv("VELTRANE_HOME", home_.c_str(), 1);
    folder_ = HandOffFolderOnDrive('C');
    fs::create_directories(folder_);
    WriteHandOffFiles(folder_.string());
  }
  void TearDown() override {
    fs::remove_all(home_);
    unsetenv("VELTRANE_HOME");
  }
  // Runs the converter on a job holding `bytes`; returns "ProcessResult.dat" (of `own_folder`
  // when the print has one).
  std::string Convert(const std::string& bytes, const fs::path& own_folder = {}) {
    const fs::path job = home_ / "job.prn";
    Put(job, bytes);
    std::vector<std::string> argv = {(fs::path(VELTRANE_BIN_DIR) / "KoraConvertToPDF").string(), job.string()};
    if (!own_folder.empty()) argv.push_back(own_folder.string());
    RunProgram(argv);
    EXPECT_FALSE(fs::exists(job));
    return Bytes((own_folder.empty() ? folder_ : own_folder) / "ProcessResult.dat");
  }
  fs::path home_, folder_;
};

TEST_F(ConverterTest, JobsBecomeTmpPdf) {
  // PostScript goes through Ghostscript.
  ASSERT_EQ(Convert(kPostScript), "0\r\n");
  const std::string made = Bytes(folder_ / "tmp.pdf");
  EXPECT_EQ(made.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(RunProgram({"qpdf", "--check", (folder_ / "tmp.pdf").string()}), 0);

  // A PDF that loads passes through byte for byte.
  fs::remove(folder_ / "tmp.pdf");
  ASSERT_EQ(Convert(made), "0\r\n");
  EXPECT_EQ(Bytes(folder_ / "tmp.pdf"), made);

  // A damaged PDF (no cross-reference pointer) is repaired by Ghostscript.
  ASSERT_EQ(Convert(made.substr(0, made.rfind("startxref"))), "0\r\n");
  EXPECT_EQ(RunProgram({"qpdf", "--check", (folder_ / "tmp.pdf").string()}), 0);

  // Anything else fails and leaves no half-written PDF behind.
  fs::remove(folder_ / "tmp.pdf");
  EXPECT_EQ(Convert("not a print job"), "1\r\n");
  EXPECT_EQ(Convert("%!PS\nthis is not postscript showpage\n"), "1\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "tmp.pdf"));
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find("tmp.pdf."), std::string::npos) << entry.path();
}

// A print with its own hand-off folder is answered there; the shared folder is left alone.
TEST_F(ConverterTest, APrintWithItsOwnFolderIsAnsweredThere) {
  const fs::path own = PrepareOwnHandOffFolder("job-1");
  EXPECT_EQ(own.string(), (folder_ / "job-1").string() + "/");
  EXPECT_EQ(ReadHandOffLines(own / "config.dat"), ReadHandOffLines(folder_ / "config.dat"));
  ASSERT_EQ(Convert(kPostScript, own), "0\r\n");
  EXPECT_EQ(RunProgram({"qpdf", "--check", (own / "tmp.pdf").string()}), 0);
  EXPECT_EQ(Bytes(folder_ / "ProcessResult.dat"), "2\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "tmp.pdf"));

  // The program's side of the same: the spooler names the folder, the answer and the PDF are
  // taken from it and the answer is reset there.
  const platform::PrinterEntry printer{"KORA WRITER", "", "", home_ / "spool", fs::path(VELTRANE_BIN_DIR) / "KoraConvertToPDF"};
  const fs::path job = NewSpoolJob(printer);
  Put(job, kPostScript);
  SetOutputName("report", own.string());
  EXPECT_EQ(Bytes(own / "Outputfile.dat"), "report\r\n");
  SubmitSpoolJob(printer, job, own.string());
  ASSERT_TRUE(WaitForPrinterAnswer(std::chrono::seconds(60), own.string()));
  ConversionState state;
  state.HandOff = own.string();
  ASSERT_TRUE(TakePrinterAnswer(state));
  EXPECT_TRUE(state.PrinterSucceeded);
  EXPECT_EQ(Bytes(own / "ProcessResult.dat"), "2\r\n");
  CopyConvertedPdf(home_ / "report.pdf", own.string());
  EXPECT_EQ(RunProgram({"qpdf", "--check", (home_ / "report.pdf").string()}), 0);
  EXPECT_FALSE(fs::exists(own / "tmp.pdf"));
  EXPECT_EQ(Bytes(folder_ / "ProcessResult.dat"), "2\r\n");
  EndConverterProcesses();

  // Without its "config.dat" the print fails, and says so in its own folder.
  const fs::path bare = home_ / "job-2";
  fs::create_directories(bare);
  EXPECT_EQ(Convert(kPostScript, bare), "1\r\n");
  EXPECT_FALSE(fs::exists(bare / "tmp.pdf"));
  EXPECT_EQ(Bytes(folder_ / "ProcessResult.dat"), "2\r\n");
}

TEST_F(ConverterTest, EndingConvertersLeavesOtherProcessesAlone) {
  const pid_t ours = StartProcess({"sleep", "30"});
  TrackConverterProcess(ours);
  const pid_t other = StartProcess({"sleep", "30"});
  EXPECT_EQ(ReapConverterProcesses(), 1u);
  EndConverterProcesses();
  EXPECT_TRUE(WaitForProcess(ours, std::chrono::seconds(1)));
  EXPECT_FALSE(WaitForProcess(other, std::chrono::milliseconds(100)));
  KillProcessGroup(other);
  EXPECT_EQ(ReapConverterProcesses(), 0u);
}

// A process killed outright (SIGKILL runs no handler) still takes its children with it.
TEST(ChildProcess, ChildDiesWhenTheProcessThatStartedItIsKilled) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // orphans come to us, so we can reap them
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    const pid_t child = StartProcess({"sleep", "30"});
    [[maybe_unused]] auto n = write(report[1], &child, sizeof child);
    for (;;) pause();
  }
  close(report[1]);
  pid_t child = 0;
  ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  close(report[0]);
  kill(parent, SIGKILL);
  ASSERT_EQ(waitpid(parent, nullptr, 0), parent);

  int status = 0;
  pid_t reaped = 0;
  for (int i = 0; i < 200 && reaped == 0; ++i) {
    reaped = waitpid(child, &status, WNOHANG);
    if (reaped == 0) usleep(10000);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(reaped, child) << "the child outlived the process that started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace veltrane::convert
