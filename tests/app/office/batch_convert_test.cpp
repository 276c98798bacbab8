// `veltrane --batch` end to end: the real word processor, printer and converter, each PDF judged
// by qpdf and poppler, the log read by Python's csv module. Each test has its own VELTRANE_HOME
// without the virtual printer, which the run installs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/command_output.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = VELTRANE_BIN_DIR;
const fs::path kCorpus = fs::path(VELTRANE_SOURCE_DIR) / ".." / "shared" / "corpus" / "documents";

using veltrane::testing::RunCommand;
using veltrane::testing::ShellQuote;

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

class BatchConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"soffice", "gs", "qpdf", "pdfinfo", "pdftotext", "python3"})
      if (RunCommand(std::string("command -v ") + tool + " >/dev/null").code != 0) GTEST_SKIP() << "needs " << tool;
    if (!fs::exists(kCorpus / "MANIFEST.tsv")) GTEST_SKIP() << "needs the document corpus";
    home_ = fs::temp_directory_path() / ("veltrane_batch_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "out");
    setenv("VELTRANE_HOME", home_.c_str(), 1);
    // Three documents of one page each, one copied under a name a naive CSV would split.
    fs::copy_file(kCorpus / "apache+poi" / "heading123.docx", home_ / "a, \"b\".docx");
    std::ofstream(home_ / "list.txt") << (kCorpus / "jgm+pandoc" / "headers.docx").string() << "\r\n"
                                      << (kCorpus / "apache+poi" / "truncated62886.docx").string() << "\r\n"
                                      << (home_ / "a, \"b\".docx").string() << "\r\n"
                                      << (kCorpus / "apache+poi" / "stress014.docx").string() << "\r\n";
  }
  void TearDown() override {
    if (!home_.empty()) fs::remove_all(home_);
    unsetenv("VELTRANE_HOME");
  }
  int Pages(const fs::path& pdf) {
    const auto info = RunCommand("pdfinfo " + Q(pdf) + " 2>/dev/null | sed -n 's/^Pages: *//p'").out;
    return info.empty() ? -1 : std::stoi(info);
  }
  int Batch(const std::string& args) {
    return RunCommand("cd " + Q(home_) + " && " + Q(kBin / "veltrane") + " --batch " + args + " 2>batch.err").code;
  }
  // The word processors this test's home started (their profile lies below it).
  // "[s]" keeps the pattern from matching the shell that runs pgrep.
  bool OfficeLeft() {
    return RunCommand("pgrep -u $(id -u) -f " + Q("[s]office.*" + home_.string() + "/") + " >/dev/null").code == 0;
  }

  fs::path home_;
};

TEST_F(BatchConvert, ListWithLogThenMerge) {
  ASSERT_EQ(Batch("out --list list.txt --log run.csv"), 12) << RunCommand("cat " + Q(home_ / "batch.err")).out;
  int sum = 0;
  for (const char* name : {"headers.pdf", "a, \"b\".pdf", "stress014.pdf"}) {
    const fs::path pdf = home_ / "out" / name;
    ASSERT_TRUE(fs::exists(pdf)) << name;
    EXPECT_EQ(RunCommand("qpdf --check " + Q(pdf) + " >/dev/null 2>&1").code, 0) << name;
    sum += Pages(pdf);
  }
  EXPECT_FALSE(fs::exists(home_ / "out" / "truncated62886.pdf"));
  const auto rows = RunCommand("python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): "
                               "print(len(r), r[1][:6], r[2].rsplit(\"/\",1)[-1], r[3].rsplit(\"/\",1)[-1])' " +
                               Q(home_ / "run.csv"))
                        .out;
  EXPECT_EQ(rows,
            "4 Status Input File Output File\n"
            "4 Conver headers.docx headers.pdf\n"
            "4 Failed truncated62886.docx truncated62886.pdf\n"
            "4 Conver a, \"b\".docx a, \"b\".pdf\n"
            "4 Conver stress014.docx stress014.pdf\n");

  std::ofstream(home_ / "out" / "mine.pdf") << "a user's file";
  ASSERT_EQ(Batch("out --list list.txt --merge out/all.pdf"), 12);
  EXPECT_EQ(RunCommand("qpdf --check " + Q(home_ / "out" / "all.pdf") + " >/dev/null 2>&1").code, 0);
  EXPECT_EQ(Pages(home_ / "out" / "all.pdf"), sum);
  const std::string text = RunCommand("pdftotext " + Q(home_ / "out" / "all.pdf") + " -").out;
  const auto first = text.find("A Test of Headers"), second = text.find("First paragraph"),
             third = text.find("J. Int. Sci. Technol.");
  EXPECT_NE(third, std::string::npos);
  EXPECT_TRUE(first < second && second < third) << "the documents in list order";
  EXPECT_EQ(RunCommand("cat " + Q(home_ / "out" / "mine.pdf")).out, "a user's file");
  for (const auto& e : fs::directory_iterator(home_ / "tmp"))
    EXPECT_NE(e.path().filename().string().rfind("veltrane-merge-", 0), 0u) << e.path();
  EXPECT_FALSE(OfficeLeft());
}

TEST_F(BatchConvert, InterruptDuringTheSecondJob) {
  // Job 2 has started once its document is opened (nothing reads it before); it is the longest
  // document, so the interrupt lands inside it. Job 1's line comes earlier, and job 2 may not
  // have been taken yet when it is read.
  const fs::path second = home_ / "stress014.docx";
  fs::copy_file(kCorpus / "apache+poi" / "stress014.docx", second);
  const int opened = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(opened, 0);
  ASSERT_GE(inotify_add_watch(opened, second.c_str(), IN_OPEN), 0);
  const std::string cmd = "cd " + Q(home_) + " && exec " + Q(kBin / "veltrane") + " --batch out " +
                          Q(kCorpus / "jgm+pandoc" / "headers.docx") + " " + Q(second) + " " +
                          Q(home_ / "a, \"b\".docx") + " 2>batch.err";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pollfd event{opened, POLLIN, 0};
  const bool started = poll(&event, 1, 600 * 1000) == 1;
  close(opened);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(started) << "job 2 never opened its document: " << RunCommand("cat " + Q(home_ / "batch.err")).out;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 13) << RunCommand("cat " + Q(home_ / "batch.err")).out;
  EXPECT_TRUE(fs::exists(home_ / "out" / "headers.pdf"));
  EXPECT_FALSE(fs::exists(home_ / "out" / "stress014.pdf"));
  EXPECT_FALSE(fs::exists(home_ / "out" / "a, \"b\".pdf"));
  EXPECT_NE(RunCommand("cat " + Q(home_ / "batch.err")).out.find("1 of 3 documents converted, 1 failed, 1 cancelled"),
            std::string::npos) << RunCommand("cat " + Q(home_ / "batch.err")).out;
  for (const auto& e : fs::directory_iterator(home_ / "out"))
    EXPECT_EQ(e.path().extension(), ".pdf") << "no temporary file: " << e.path();
  EXPECT_FALSE(OfficeLeft());
}

// Two jobs side by side, each with its own LibreOffice: three valid PDFs, and the lines and log
// of one job.
TEST_F(BatchConvert, TwoJobsSideBySide) {
  const fs::path docs[] = {kCorpus / "jgm+pandoc" / "headers.docx", home_ / "a, \"b\".docx",
                           kCorpus / "apache+poi" / "stress014.docx"};
  std::string args = "out";
  for (const auto& d : docs) args += " " + Q(d);
  ASSERT_EQ(Batch(args + " --jobs 2 --log r.csv"), 0) << RunCommand("cat " + Q(home_ / "batch.err")).out;
  const std::string lines = RunCommand("cat " + Q(home_ / "batch.err")).out;
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    const fs::path pdf = home_ / "out" / (docs[k].stem().string() + ".pdf");
    EXPECT_EQ(RunCommand("qpdf --check " + Q(pdf) + " >/dev/null").code, 0) << pdf;
    // In list order, whichever finished first.
    const auto line = lines.find("[" + std::to_string(k + 1) + "/3] converted: " + docs[k].lexically_normal().string(), at);
    ASSERT_NE(line, std::string::npos) << lines;
    at = line;
  }
  EXPECT_EQ(RunCommand("python3 -c 'import csv,sys; print(len(list(csv.reader(open(sys.argv[1])))))' " +
                       Q(home_ / "r.csv")).out,
            "4\n");  // the header and one row per job
  EXPECT_FALSE(OfficeLeft());
}

}  // namespace
