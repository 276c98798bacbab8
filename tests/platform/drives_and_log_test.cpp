/*
 * Checks how Windows drive letters map onto local folders under the test home and back, and how
 * diagnostic lines are added to a dated log file. Drive C defaults to the drive_c folder and other
 * letters are set with SetDriveRoot. The log folder is global state set by SetDiagnosticLogFolder
 * and cleared after each log test.
 */
#include <regex>

#include "platform/diagnostic_log.h"
#include "platform/drives.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

class DrivesTest : public testing::TempHome {};

TEST_F(DrivesTest, DriveCIsTheHomeFolderAndMoreLettersAreConfigured) {
  EXPECT_EQ(FixedDriveLetters(), std::vector<char>{'C'});
  EXPECT_EQ(DriveRoot('c'), home_ / "drive_c");

  fs::create_directories(home_ / "d");
  ASSERT_TRUE(SetDriveRoot('d', home_ / "d"));
  // A root that does not exist is accepted here, but as the next checks show it lists no letter
  // and maps no path.
  ASSERT_TRUE(SetDriveRoot('E', home_ / "missing"));
  EXPECT_EQ(FixedDriveLetters(), (std::vector<char>{'C', 'D'}));
  EXPECT_FALSE(IsFixedDrive('E'));
  EXPECT_FALSE(SetDriveRoot('F', "relative/path"));

  EXPECT_EQ(DrivePathToLocal("c:\\$KORA\\tmp\\"), home_ / "drive_c" / "$KORA" / "tmp" / "");
  EXPECT_EQ(DrivePathToLocal("D:\\..\\..\\etc\\passwd"), home_ / "d" / "etc" / "passwd");
  EXPECT_EQ(DrivePathToLocal("E:\\x"), std::nullopt);
  EXPECT_EQ(DrivePathToLocal("/abs/path"), std::nullopt);
  EXPECT_EQ(LocalToDrivePath(home_ / "d" / "$KORA" / "tmp"), "D:\\$KORA\\tmp");
  EXPECT_EQ(LocalToDrivePath(home_ / "drive_c"), "C:\\");
  EXPECT_EQ(LocalToDrivePath(home_ / "elsewhere"), std::nullopt);

  // Even the default C drops out of the list once its root is set empty.
  ASSERT_TRUE(SetDriveRoot('C', ""));  // hidden
  EXPECT_EQ(FixedDriveLetters(), std::vector<char>{'D'});
}

class DiagnosticLogTest : public testing::TempHome {
 protected:
  void TearDown() override {
    // Clears the folder before the home is removed, so the next test again logs relative to the
    // current folder.
    SetDiagnosticLogFolder({});
    testing::TempHome::TearDown();
  }
};

TEST_F(DiagnosticLogTest, LinesGoToTheDaysFileInTheHandOffFolderWithCrLf) {
  // Before the hand-off folder is known, the file is relative to the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(home_);
  EXPECT_FALSE(WriteDiagnosticLog("Veltrane0: early"));
  fs::current_path(before);
  const fs::path early = home_ / DiagnosticLogFile();
  EXPECT_TRUE(fs::exists(early));

  SetDiagnosticLogFolder(home_ / "handoff");
  fs::create_directories(home_ / "handoff");
  const fs::path file = DiagnosticLogFile();
  EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(tarnwick3d \d{4}_\d{2}_\d{2}\.log)")));
  WriteFile(file, "old line without break");
  EXPECT_FALSE(WriteDiagnosticLog("Veltrane:-WordObject Create OK "));
  EXPECT_FALSE(WriteDiagnosticLog("second"));
  // A last line without a break is ended with CRLF before new lines are added. Each line starts
  // with a date, a time and a colon, and the message keeps its trailing space.
  EXPECT_TRUE(std::regex_match(ReadFile(file), std::regex("old line without break\r\n"
                                                          "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: "
                                                          "Veltrane:-WordObject Create OK \r\n"
                                                          "[-0-9: ]{19}: second\r\n")));

  // A folder that cannot be written loses the line quietly.
  SetDiagnosticLogFolder(home_ / "no" / "such" / "folder");
  EXPECT_FALSE(WriteDiagnosticLog("lost"));
}

}  // namespace
}  // namespace veltrane::platform
