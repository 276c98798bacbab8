/*
 * Checks where each platform folder function points: under VELTRANE_HOME when it is set, otherwise
 * under the XDG base folders and TMPDIR. It also checks the folder of the running test executable.
 */
#include "platform/locations.h"

#include <sys/stat.h>

#include "tests/platform/home_fixture.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

class LocationsTest : public testing::TempHome {};

TEST_F(LocationsTest, EverythingLivesUnderVeltraneHomeWithPrivateFolders) {
  const std::vector<std::pair<fs::path (*)(), const char*>> cases = {
      {RegistryFolder, "registry"}, {AppDataFolder, "appdata"},       {StateFolder, "state"},
      {RunFolder, "run"},           {TempFolder, "tmp"},              {AutostartFolder, "autostart"},
      {DesktopEntryFolder, "applications"},
  };
  for (const auto& [folder, name] : cases) {
    EXPECT_EQ(folder(), home_ / name);
    struct stat st {};
    // The folder exists with mode 0700 right after the call, so each folder function creates it.
    ASSERT_EQ(::stat((home_ / name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << name;
  }
}

TEST_F(LocationsTest, WithoutVeltraneHomeTheXdgFoldersAreUsed) {
  ::unsetenv("VELTRANE_HOME");
  ::setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home_ / "st").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", "relative/is/ignored", 1);
  ::setenv("TMPDIR", (home_ / "t").c_str(), 1);
  EXPECT_EQ(RegistryFolder(), home_ / "cfg/veltrane/registry");
  EXPECT_EQ(AppDataFolder(), home_ / "data/veltrane");
  EXPECT_EQ(StateFolder(), home_ / "st/veltrane");
  EXPECT_EQ(RunFolder(), home_ / "st/veltrane/run");
  // TMPDIR is used as it is, with no veltrane subfolder.
  EXPECT_EQ(TempFolder(), home_ / "t");
  // Autostart and desktop entries go in the shared XDG folders, not under veltrane.
  EXPECT_EQ(AutostartFolder(), home_ / "cfg/autostart");
  EXPECT_EQ(DesktopEntryFolder(), home_ / "data/applications");
  ::setenv("XDG_RUNTIME_DIR", (home_ / "rt").c_str(), 1);
  fs::create_directory(home_ / "rt");
  // Once an absolute runtime folder exists it is used, with a veltrane folder inside it.
  EXPECT_EQ(RunFolder(), home_ / "rt/veltrane");
  // Cleared so that later tests in this process see none of these variables.
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
    ::unsetenv(v);
}

TEST_F(LocationsTest, ProgramFolderIsTheFolderOfTheRunningExecutable) {
  EXPECT_TRUE(fs::exists(ProgramFolder() / "test_platform"));
}

}  // namespace
}  // namespace veltrane::platform
