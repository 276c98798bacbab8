// A file written through AtomicFile is the old one or the whole new one; its temporary never
// outlives the write: not on failure, not when the writer is dropped, not on SIGINT/SIGTERM.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/atomic_temporaries.h"
#include "platform/termination.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    target_ = dir_ / "out.pdf";
    Put(target_, "old content");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  fs::path dir_, target_;
};

TEST_F(AtomicFileTest, CommitReplacesTheWholeFileWithTheGivenMode) {
  for (const mode_t mode : {0600, 0640, 0644}) {
    AtomicFile file(target_, mode);
    ASSERT_TRUE(file.ok()) << file.error().message();
    EXPECT_EQ(file.path().parent_path(), dir_);
    EXPECT_EQ(file.path().filename().string().rfind(".out.pdf.", 0), 0u) << file.path();
    ASSERT_TRUE(file.Write("new ") && file.Write(std::string(100000, 'x')));
    EXPECT_EQ(Read(target_).substr(0, 3), mode == 0600 ? "old" : "new");  // untouched until Commit
    ASSERT_TRUE(file.Commit()) << file.error().message();
    EXPECT_EQ(Read(target_), "new " + std::string(100000, 'x'));
    EXPECT_EQ(Mode(target_), mode);
    EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});
  }
  EXPECT_TRUE(WriteFileAtomically(target_, "short", 0640));
  EXPECT_EQ(Read(target_), "short");
  EXPECT_EQ(Mode(target_), 0640u);
  EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});
}

TEST_F(AtomicFileTest, EveryFailureLeavesTheOldFileAndNoTemporary) {
  {
    AtomicFile dropped(target_, 0644);
    ASSERT_TRUE(dropped.Write("half"));
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Read(target_), "old content");
  EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});

  {
    AtomicFile missing_source(target_, 0644);
    EXPECT_FALSE(missing_source.CopyFrom(dir_ / "absent.pdf"));
    EXPECT_FALSE(missing_source.Commit());
    EXPECT_EQ(missing_source.error(), std::errc::no_such_file_or_directory);
  }
  EXPECT_EQ(Read(target_), "old content");
  EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});

  // A folder in the way: the rename fails, the folder stays.
  fs::create_directory(dir_ / "taken.pdf");
  Put(dir_ / "taken.pdf" / "inside", "x");
  {
    AtomicFile onto_folder(dir_ / "taken.pdf", 0644);
    ASSERT_TRUE(onto_folder.Write("new"));
    EXPECT_FALSE(onto_folder.Commit());
    EXPECT_TRUE(onto_folder.error());
  }
  EXPECT_EQ(Read(dir_ / "taken.pdf" / "inside"), "x");
  EXPECT_EQ(Names(), (std::set<std::string>{"out.pdf", "taken.pdf"}));

  AtomicFile no_folder(dir_ / "absent" / "out.pdf", 0644);
  EXPECT_EQ(no_folder.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(no_folder.Write("x"));
  EXPECT_FALSE(no_folder.Commit());
  EXPECT_FALSE(WriteFileAtomically(dir_ / "absent" / "out.pdf", "x"));
}

TEST_F(AtomicFileTest, CopiesAndFilesWrittenByNameAreCommittedToo) {
  const fs::path source = dir_ / "source.pdf";
  Put(source, std::string(3 << 20, 'c'));
  chmod(source.c_str(), 0604);
  {
    AtomicFile copy(target_, 0600);
    ASSERT_TRUE(copy.Write("to be replaced by the copy"));
    ASSERT_TRUE(copy.CopyFrom(source) && copy.Commit()) << copy.error().message();
  }
  EXPECT_EQ(Read(target_), Read(source));
  EXPECT_EQ(Mode(target_), 0604u);

  // A writer that puts a new file in the temporary's place by name (as a save through its own
  // temporary and rename does): that file is what is committed, with the permissions asked for.
  AtomicFile by_name(target_, 0640);
  ASSERT_TRUE(by_name.ok());
  Put(dir_ / "other", "written elsewhere");
  fs::rename(dir_ / "other", by_name.path());
  ASSERT_TRUE(by_name.Commit()) << by_name.error().message();
  EXPECT_EQ(Read(target_), "written elsewhere");
  EXPECT_EQ(Mode(target_), 0640u);
  EXPECT_EQ(Names(), (std::set<std::string>{"out.pdf", "source.pdf"}));
}

// A process stopped while it writes removes its temporaries and dies by the signal, whether it
// has only this cleanup or the program's termination handler.
TEST_F(AtomicFileTest, StopSignalRemovesTemporariesAndEndsByIt) {
  for (const bool termination_handler : {false, true}) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
      int report[2];
      ASSERT_EQ(pipe(report), 0);
      const pid_t writer = fork();
      ASSERT_GE(writer, 0);
      if (writer == 0) {
        signal(SIGINT, SIG_DFL);  // a test runner may start us with it ignored
        if (termination_handler) InstallTerminationHandler();
        else InstallAtomicTemporaryCleanup();
        AtomicFile first(target_, 0644), second(dir_ / "other.pdf", 0644);
        if (!first.Write("partial") || !second.Write("partial")) _exit(1);
        const char ready = 1;
        [[maybe_unused]] auto n = write(report[1], &ready, 1);
        for (;;) pause();
      }
      close(report[1]);
      char ready = 0;
      ASSERT_EQ(read(report[0], &ready, 1), 1);
      close(report[0]);
      EXPECT_EQ(Names().size(), 3u);

      kill(writer, signal_number);
      int status = 0;
      ASSERT_EQ(waitpid(writer, &status, 0), writer);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
      EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});
      EXPECT_EQ(Read(target_), "old content");
    }
  }
}

}  // namespace
}  // namespace veltrane::platform
