// The job list without its view: rows, duplicates by file, sort, folder scan, list file, run log.
#include "app/job_list.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/folder_scan.h"
#include "app/job_list_file.h"
#include "tests/support/command_output.h"

namespace fs = std::filesystem;
using namespace veltrane::app;

namespace {

class JobListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vel_joblist_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes bytes copies of 'x', creating parent folders as needed, and returns the file's path.
  std::string File(const std::string& name, std::size_t bytes = 3) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    return p.string();
  }
  std::vector<std::string> Captions(const JobList& list) {
    std::vector<std::string> out;
    for (const auto& j : list.Rows()) out.push_back(j.Caption);
    return out;
  }

  fs::path dir_;
};

TEST_F(JobListTest, RowHoldsSizeIconAndPathAsGiven) {
  struct Case {
    std::string name;
    std::size_t bytes;
    std::string size_text;
    int icon;
  };
  // The size text is whole KB rounded down, plus one: 0 and 1023 bytes show "1 KB", 1024 shows "2
  // KB", 5000 shows 4 + 1 = "5 KB". The icon follows the extension regardless of case, and an
  // unknown extension gets the document icon.
  for (const Case& c : {Case{"a.doc", 0, "1 KB", kIconDocument}, Case{"b.DOT", 3, "1 KB", kIconTemplate},
                        Case{"c.wri", 1023, "1 KB", kIconWrite}, Case{"d.Txt", 1024, "2 KB", kIconText},
                        Case{"e.rtf", 5000, "5 KB", kIconDocument}, Case{"f.xyz", 1, "1 KB", kIconDocument}}) {
    const std::string path = File(c.name, c.bytes);
    const auto job = MakeJob(path);
    ASSERT_TRUE(job) << c.name;
    EXPECT_EQ(job->Caption, c.name);
    EXPECT_EQ(job->JobPath, path);
    EXPECT_EQ(job->JobSizeBytes, c.bytes);
    EXPECT_EQ(job->JobSizeText, c.size_text) << c.name;
    EXPECT_EQ(job->Icon, c.icon) << c.name;
    EXPECT_FALSE(job->JobModifiedText.empty());
    EXPECT_FALSE(job->HasRun());
  }
  // 1024 × 1234 bytes is 1234 KB, plus one gives 1235.
  EXPECT_EQ(SizeText(1024 * 1234), "1235 KB");  // the C locale has no thousands separator
}

TEST_F(JobListTest, OnlyExistingRegularFilesAreAdded) {
  // A named pipe gives a name that exists but is not a regular file.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.docx").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.docx");
  JobList list;
  // Empty and blank names, missing files, folders and pipes are all passed over without an error.
  list.AddJobs({"", "   ", (dir_ / "missing.docx").string(), (dir_ / "folder.docx").string(),
                (dir_ / "pipe.docx").string(), File("ok.docx")});
  EXPECT_EQ(Captions(list), std::vector<std::string>{"ok.docx"});
}

TEST_F(JobListTest, DuplicatesAreRowsNamingTheSameFileNotTheSameLetters) {
  const std::string a = File("a.docx");
  const std::string upper = File("A.docx");  // another file on Linux
  fs::create_hard_link(a, dir_ / "hard.docx");
  JobList list;
  // Adding keeps all five rows. Only RemoveDuplicates compares them.
  list.AddJobs({a, upper, (dir_ / "." / "a.docx").string(), (dir_ / "hard.docx").string(), a});
  ASSERT_EQ(list.size(), 5u);
  list.RemoveDuplicates();
  // The path through ".", the hard link and the repeated path all name a's file. A.docx is a
  // different file on a case-sensitive file system.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Row(0).JobPath, a);  // the first occurrence stays
  EXPECT_EQ(list.Row(1).JobPath, upper);
}

TEST_F(JobListTest, SortRulesAndHeaderClicks) {
  JobList list;
  list.AddJobs({File("b.doc", 2000), File("c.doc", 3), File("a.doc", 20000)});
  // a.doc is set to 1000000000 s and b.doc to 999999999 s, while c.doc keeps the time it was
  // written, so from oldest to newest the order is b, a, c.
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, (dir_ / "a.doc").c_str(), old_times, 0);
  struct timespec mid_times[2] = {{999999999, 0}, {999999999, 0}};
  ::utimensat(AT_FDCWD, (dir_ / "b.doc").c_str(), mid_times, 0);
  // ReplaceWith takes the order as given and forgets any earlier sort.
  list.ReplaceWith({(dir_ / "b.doc").string(), (dir_ / "c.doc").string(), (dir_ / "a.doc").string()});
  EXPECT_FALSE(list.SortedOnce());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"b.doc", "c.doc", "a.doc"}));

  list.SortBy(kColumnSize);  // another column: ascending, by number (3 before 2000 before 20000)
  EXPECT_TRUE(list.Ascending());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"c.doc", "b.doc", "a.doc"}));
  EXPECT_EQ(list.SortMarkerIcon(kColumnSize), kIconSortAscending);
  // A column that is not sorted on gets no marker, shown as -1.
  EXPECT_EQ(list.SortMarkerIcon(kColumnName), -1);
  list.SortBy(kColumnSize);  // same column: reversed
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.doc", "b.doc", "c.doc"}));
  EXPECT_EQ(list.SortMarkerIcon(kColumnSize), kIconSortDescending);

  // A new column starts ascending again, so the oldest file comes first.
  list.SortBy(kColumnModified);
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"b.doc", "a.doc", "c.doc"}));

  list.SortBy(kColumnName);
  list.AddJobs({File("0.doc")});  // once sorted, additions are sorted in
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"0.doc", "a.doc", "b.doc", "c.doc"}));
}

TEST_F(JobListTest, RemovingSelectedFailedAndSucceededRows) {
  JobList list;
  list.AddJobs({File("0.doc"), File("1.doc"), File("2.doc"), File("3.doc"), File("4.doc")});
  list.Row(1).Icon = kIconFailed;
  list.Row(2).Icon = kIconConverted;
  list.Row(3).Icon = kIconFailed;
  // RemoveFailed drops rows with the failed icon, and RemoveSucceeded drops rows with the
  // converted icon.
  list.RemoveFailed();
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"0.doc", "2.doc", "4.doc"}));
  list.RemoveSucceeded();
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"0.doc", "4.doc"}));
  // The indexes refer to the current rows 0.doc, 2.doc and 4.doc. The repeated 1 removes 2.doc
  // once, and 7 is past the end and ignored.
  list.RemoveRows({1, 1, 7});
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"0.doc"}));
  list.Clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(JobListTest, FolderScanMasksSubfoldersAndCancel) {
  File("b.DOC");
  File("a.docx");
  File("notes.txt");
  File("x.pdf");
  File(".hidden.doc");
  File("sub/deep/c.doc");
  // The link points back to dir_; if it were followed, the recursive scan would loop.
  fs::create_directory_symlink(dir_, dir_ / "loop");  // a link back up is not followed

  // Spaces around a mask are trimmed and empty masks are dropped. A quoted mask keeps its commas,
  // losing the quotes and the backslash.
  EXPECT_EQ(SplitMasks(" *.doc, *.txt ,,\"a,b\\,c\""), (std::vector<std::string>{"*.doc", "*.txt", "a,b,c"}));

  std::vector<std::string> told;
  // Hidden files are included and masks match regardless of case, so b.DOC matches "*.doc". "?"
  // stands for one character, so notes.txt matches "*.t?t". The callback is told each match in the
  // same order as the result.
  const auto top = ScanFolder(dir_.string(), "*.doc,*.t?t", false, nullptr,
                              [&](const std::string& p) { told.push_back(p); });
  const std::vector<std::string> want_top{(dir_ / ".hidden.doc").string(), (dir_ / "b.DOC").string(),
                                          (dir_ / "notes.txt").string()};
  EXPECT_EQ(top, want_top);
  EXPECT_EQ(told, want_top);

  // With subfolders, "*.doc*" adds a.docx and sub/deep/c.doc, but nothing is found through the
  // loop link.
  const auto all = ScanFolder(dir_.string(), "*.doc*", true);
  EXPECT_EQ(all, (std::vector<std::string>{(dir_ / ".hidden.doc").string(), (dir_ / "a.docx").string(),
                                           (dir_ / "b.DOC").string(), (dir_ / "sub/deep/c.doc").string()}));

  std::atomic<bool> cancel{false};
  // The callback sets cancel after the first match, so the scan stops with one path.
  const auto some = ScanFolder(dir_.string(), "*", true, &cancel, [&](const std::string&) { cancel = true; });
  EXPECT_EQ(some.size(), 1u);
}

TEST_F(JobListTest, ImportStripsOneCarriageReturnAndReadsBeforeReplacing) {
  // "b.rtf\r" is a file whose name ends in CR. Its list line ends "\r\r\n", and only one CR is
  // stripped.
  const std::string a = File("a.docx"), b = File("b.rtf\r");  // a name may end in CR itself
  const fs::path list_file = dir_ / "list.txt";
  std::ofstream(list_file, std::ios::binary) << a << "\r\n" << (dir_ / "gone.doc").string() << "\r\n" << b << "\r\n";
  JobList list;
  list.AddJob(File("old.doc"));
  // A list file that is missing throws before the list is touched, so old.doc stays.
  EXPECT_THROW(ImportJobList(dir_ / "missing.txt", list), std::runtime_error);
  EXPECT_EQ(Captions(list), std::vector<std::string>{"old.doc"});
  // The import replaces the old rows, and gone.doc is skipped because the file does not exist.
  ImportJobList(list_file, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Row(0).JobPath, a);
  EXPECT_EQ(list.Row(1).JobPath, b);

  const fs::path exported = dir_ / "out.txt";
  // The export written here reads back with the CR at the end of the name still in place.
  ExportJobList(exported, list);
  JobList again;
  ImportJobList(exported, again);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again.Row(1).JobPath, b);
  EXPECT_THROW(ExportJobList(dir_ / "no/such/folder/x.txt", list), std::runtime_error);
}

TEST_F(JobListTest, RunLogReadsBackIntoTheSameCells) {
  JobList list;
  // The first name holds a comma and quotes, and the third row never runs.
  list.AddJobs({File("a, \"b\".docx"), File("plain.doc"), File("never run.doc")});
  list.Row(0).JobStatus = "Converted";
  list.Row(0).JobOutputPath = "/out/a, \"b\".pdf";
  list.Row(0).JobFinishTime = "2026-12-14 03:00:00";
  list.Row(1).JobStatus = "Failed: \"x\"";
  list.Row(1).JobOutputPath = "/out/plain.pdf";
  list.Row(1).JobFinishTime = "2026-12-14 03:00:01";

  // With false, only cells that need it are quoted, with inner quotes doubled, and lines end in
  // CRLF.
  const std::string plain = RunLogText(list.Rows(), false);
  EXPECT_NE(plain.find("\r\n2026-12-14 03:00:01,\"Failed: \"\"x\"\"\"," + (dir_ / "plain.doc").string() +
                       ",/out/plain.pdf\r\n"),
            std::string::npos)
      << plain;
  // With true, the header is written as is and every cell after it is quoted.
  EXPECT_EQ(RunLogText(list.Rows(), true).rfind("Time,Status,Input File,Output File\r\n\"2026-12-14 03:00:00\",", 0), 0u);

  // An independent CSV reader gets one row per run job with the cells as they were.
  for (const char* name : {"run.CSV", "run.txt"}) {
    const fs::path log = dir_ / name;
    WriteRunLog(log, list.Rows());
    // python3's csv reader gives three rows, the header and the two rows that ran, so the row that
    // never ran is left out. The printed cells must equal the originals.
    const std::string cells = veltrane::testing::CommandOutput(
        "python3 -c 'import csv,sys; r=list(csv.reader(open(sys.argv[1], newline=\"\")));"
        "print(len(r)); print(\"|\".join(r[1])); print(\"|\".join(r[2]))' " +
        veltrane::testing::ShellQuote(log.string()));
    EXPECT_EQ(cells, "3\n2026-12-14 03:00:00|Converted|" + (dir_ / "a, \"b\".docx").string() +
                         "|/out/a, \"b\".pdf\n2026-12-14 03:00:01|Failed: \"x\"|" + (dir_ / "plain.doc").string() +
                         "|/out/plain.pdf\n")
        << name;
  }
}

}  // namespace
