// `veltrane --hotdir` end to end in the background: documents arrive by copy, by a rename and
// into a new subfolder; a damaged one fails and stays; SIGTERM stops the service with its record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/command_output.h"

namespace fs = std::filesystem;

namespace {

// kBin and kCorpus come from build-time macros; the corpus lives in a shared folder next to the
// source tree, and the test is skipped when the corpus's MANIFEST.tsv is missing.
const fs::path kBin = VELTRANE_BIN_DIR;
const fs::path kCorpus = fs::path(VELTRANE_SOURCE_DIR) / ".." / "shared" / "corpus" / "documents";

using veltrane::testing::RunCommand;
using veltrane::testing::ShellQuote;

// Returns a file's whole contents, or an empty string when the file cannot be opened, so polling
// hot.err before the child has created it simply reads as "not found yet".
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HotFolderConvert, ArrivalsAreConvertedOnceAndTheServiceStopsOnSigterm) {
  // Each external tool is checked with the shell's command -v, and a missing one skips the test
  // instead of failing it.
  for (const char* tool : {"soffice", "gs", "qpdf", "pdftotext"})
    if (RunCommand(std::string("command -v ") + tool + " >/dev/null").code != 0) GTEST_SKIP() << "needs " << tool;
  if (!fs::exists(kCorpus / "MANIFEST.tsv")) GTEST_SKIP() << "needs the document corpus";
  // The home folder is named after this process id so that parallel runs keep separate in, out and
  // log folders; it is wiped first in case an earlier run with the same pid left files behind.
  const fs::path home = fs::temp_directory_path() / ("veltrane_hot_" + std::to_string(getpid()));
  fs::remove_all(home);
  for (const char* f : {"in", "out", "log"}) fs::create_directories(home / f);
  // VELTRANE_HOME is set before the fork so the child inherits it.
  setenv("VELTRANE_HOME", home.c_str(), 1);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child, stderr is redirected to hot.err so the parent can poll for "watching" and for
  // per-file errors; if execl fails, _exit(127) ends the child without running the parent's test
  // teardown.
  if (pid == 0) {
    const std::string err = (home / "hot.err").string();
    freopen(err.c_str(), "w", stderr);
    execl((kBin / "veltrane").c_str(), "veltrane", "--hotdir", "--in", (home / "in").c_str(), "--out",
          (home / "out").c_str(), "--log", (home / "log").c_str(), "--subfolders", "--delete-source",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Polls every 50 ms for up to 400 s, then checks once more after the deadline, so a condition
  // that becomes true during the last sleep still passes.
  const auto wait_for = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  // Documents are placed only after the service reports "watching", so none of them arrives before
  // the watch starts.
  ASSERT_TRUE(wait_for([&] { return Read(home / "hot.err").find("watching") != std::string::npos; }))
      << Read(home / "hot.err");

  // Three ways of arriving are covered: a direct copy; a complete file built outside the watched
  // folder and renamed into it; and a copy into a subfolder created after the watch began, which
  // --subfolders must pick up.
  fs::copy_file(kCorpus / "jgm+pandoc" / "headers.docx", home / "in" / "headers.docx");
  fs::copy_file(kCorpus / "apache+poi" / "heading123.docx", home / "renamed.part");
  fs::rename(home / "renamed.part", home / "in" / "renamed.docx");
  fs::create_directories(home / "in" / "later");
  fs::copy_file(kCorpus / "apache+poi" / "stress014.docx", home / "in" / "later" / "stress014.docx");
  fs::copy_file(kCorpus / "apache+poi" / "truncated62886.docx", home / "in" / "damaged.docx");
  // The "~$" file must be ignored: later checks expect it to stay in "in" and to produce no PDF.
  std::ofstream(home / "in" / "~$owner.docx") << "owner file";

  // An error line for damaged.docx in hot.err, together with the three PDFs, shows that every
  // arrival has been handled.
  EXPECT_TRUE(wait_for([&] {
    const std::string err = Read(home / "hot.err");
    return err.find("damaged.docx:") != std::string::npos && fs::exists(home / "out" / "headers.pdf") &&
           fs::exists(home / "out" / "renamed.pdf") && fs::exists(home / "out" / "stress014.pdf");
  })) << Read(home / "hot.err");
  std::this_thread::sleep_for(std::chrono::seconds(3));  // a second conversion would show now
  // SIGTERM must end the service with exit status 0, and the log must then hold a "Service
  // stopped" entry.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(home / "hot.err");

  for (const char* pdf : {"headers.pdf", "renamed.pdf", "stress014.pdf"})
    EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote((home / "out" / pdf).string()) + " >/dev/null 2>&1").code, 0)
        << pdf;
  // Exactly three entries in out means no PDF for the damaged or "~$" file and no second
  // conversion of any arrival.
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "out"), fs::directory_iterator()), 3);
  EXPECT_TRUE(fs::exists(home / "in" / "damaged.docx"));
  EXPECT_TRUE(fs::exists(home / "in" / "~$owner.docx"));
  // --delete-source removes the converted sources, including the one in the subfolder, while the
  // failed source stays in place.
  EXPECT_FALSE(fs::exists(home / "in" / "headers.docx"));
  EXPECT_FALSE(fs::exists(home / "in" / "later" / "stress014.docx"));

  std::string log;
  for (const auto& e : fs::directory_iterator(home / "log")) log += Read(e.path());
  EXPECT_NE(log.find("Service started"), std::string::npos) << log;
  EXPECT_NE(log.find("Converted: renamed.docx"), std::string::npos) << log;
  EXPECT_NE(log.find("Failed: damaged.docx"), std::string::npos) << log;
  EXPECT_NE(log.find("Service stopped"), std::string::npos) << log;
  EXPECT_EQ(log.find("Converted: damaged.docx"), std::string::npos) << log;
  // The bracketed [s] keeps pgrep's pattern from matching the shell running pgrep itself; a
  // nonzero exit means no soffice started under this home is still alive.
  EXPECT_NE(RunCommand("pgrep -u $(id -u) -f " + ShellQuote("[s]office.*" + home.string() + "/") + " >/dev/null").code, 0);
  fs::remove_all(home);
  unsetenv("VELTRANE_HOME");
}

}  // namespace
