/*
 * Tests start-up: ClassifyArguments maps the argument list to a launch kind, and RunProgram takes
 * a named instance mutex and then dispatches through StartupHooks to a command-line conversion,
 * batch, hot-folder or window entry. StartupTest's hooks record messages instead of showing them
 * and stub the window run, so each test can see which entry ran and what the user was told. The
 * shell-verb tests register file-type verbs through an emulated registry whose hive files,
 * together with a desktop entry, are read back from the fixture's home folder.
 */
#include "app/startup.h"

#include <regex>

#include "app/context_menu.h"
#include "app/shell_verb.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::app {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

// The first argument matches regardless of case and surrounding spaces, and extra arguments after
// a keyword don't change the result; exactly two non-blank arguments choose CommandLine, while a
// blank one or a single file falls back to Interactive.
TEST(Startup, FirstArgumentChoosesTheLaunch) {
  const std::vector<std::pair<std::vector<std::string>, LaunchKind>> cases = {
      {{}, LaunchKind::Interactive},
      {{"  InstallPopMenu  "}, LaunchKind::InstallPopMenu},
      {{"REMOVEPOPMENU", "x"}, LaunchKind::RemovePopMenu},
      {{"plugin_settings"}, LaunchKind::PluginSettings},
      {{"--help"}, LaunchKind::Help},
      {{"--batch", "out", "a.doc"}, LaunchKind::Batch},
      {{"--hotdir"}, LaunchKind::HotDir},
      {{"in.docx", "out.pdf"}, LaunchKind::CommandLine},
      {{"in.docx", "  "}, LaunchKind::Interactive},
      {{" ", "out.pdf"}, LaunchKind::Interactive},
      {{"in.docx"}, LaunchKind::Interactive},
  };
  for (const auto& [args, kind] : cases) EXPECT_EQ(ClassifyArguments(args), kind) << ::testing::PrintToString(args);
}

class StartupTest : public testing::TempHome {
 protected:
  int shown = 0;
  std::string shown_text, shown_caption;
  // show_message counts its calls and keeps the last text and caption, and run_windows returns 0
  // without opening anything.
  StartupHooks Hooks() {
    StartupHooks h;
    h.show_message = [this](const std::string& text, const std::string& caption) {
      ++shown;
      shown_text = text;
      shown_caption = caption;
    };
    h.run_windows = [](const std::vector<std::string>&) { return 0; };
    return h;
  }
};

TEST_F(StartupTest, SecondInstanceEndsWithTenAndSpeaksOnlyWithoutTwoArguments) {
  // Holding the mutex here makes every RunProgram call below act as a second instance.
  platform::NamedMutex first(kInstanceMutexName);
  ASSERT_TRUE(first.Held());
  StartupHooks hooks = Hooks();
  bool converted = false;
  hooks.convert_command_line = [&](const std::string&, const std::string&) {
    converted = true;
    return 8;
  };
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // With two arguments, a second instance returns 10 silently: nothing on stdout or stderr, no
  // message, and the conversion hook is not called.
  EXPECT_EQ(RunProgram({"in.docx", "out.pdf"}, hooks), 10);
  EXPECT_EQ(::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(converted);

  // Without two arguments, each run shows the "already running" message once, so two runs make two
  // messages; plugin_settings is exempt and returns 0 without a message.
  EXPECT_EQ(RunProgram({"letter.docx"}, hooks), 10);
  EXPECT_EQ(RunProgram({}, hooks), 10);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(shown_text, "Veltrane is already running.");  // from English.lng beside the program
  EXPECT_EQ(shown_caption, "Veltrane");
  EXPECT_EQ(RunProgram({"plugin_settings"}, hooks), 0);
  EXPECT_EQ(shown, 2);

  // The runs without a window say why on standard error and start nothing.
  hooks.run_batch = hooks.run_hotdir = [&](const std::vector<std::string>&) {
    converted = true;
    return 0;
  };
  // Batch and hot-folder starts also return 10, but give their reason on stderr instead of in a
  // message, and their hooks are never called.
  for (const char* entry : {"--batch", "--hotdir"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({entry, "out", "a.docx"}, hooks), 10) << entry;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("another Veltrane is running"), std::string::npos);
  }
  EXPECT_FALSE(converted);
  EXPECT_EQ(shown, 2);
  // With no user hive file, the second instance has saved no settings.
  EXPECT_FALSE(fs::exists(home_ / "registry" / "HKEY_CURRENT_USER.reg"));  // no settings touched
}

TEST_F(StartupTest, AloneTheLaunchRunsAndTheSettingsAreSaved) {
  StartupHooks hooks = Hooks();
  // The hook returns 8 only if the mutex already exists while it runs and the arguments arrive
  // unchanged, so 99 would show either a missing lock or wrong arguments.
  hooks.convert_command_line = [](const std::string& in, const std::string& out) {
    platform::NamedMutex probe(kInstanceMutexName);
    return probe.AlreadyExists() && in == "in.docx" && out == "out.pdf" ? 8 : 99;
  };
  EXPECT_EQ(RunProgram({"in.docx", "out.pdf"}, hooks), 8);
  hooks.run_batch = [](const std::vector<std::string>& args) {
    platform::NamedMutex probe(kInstanceMutexName);
    // run_batch receives only the arguments after "--batch".
    return probe.AlreadyExists() && args == std::vector<std::string>{"out", "a.docx"} ? 0 : 99;
  };
  EXPECT_EQ(RunProgram({"--batch", "out", "a.docx"}, hooks), 0);
  // After a normal launch, the settings are saved to the user hive, with hTimeout stored as 60.
  Registry reg(Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\tarnwick-works\\Quillet\\Setting"));
  EXPECT_EQ(reg.ReadDWord("hTimeout"), 60u);

  // With no conversion hook, the command-line launch returns 11 and writes "not available" to
  // stderr.
  hooks.convert_command_line = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram({"in.docx", "out.pdf"}, hooks), 11);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not available"), std::string::npos);
}

class ShellVerbTest : public testing::TempHome {};

TEST_F(ShellVerbTest, VerbGoesUnderTheLastProgIdOfTheChain) {
  // .doc points to a ProgID padded with spaces, and that ProgID's CurVer chain leads to
  // Word.Document.12 and back again.
  Registry reg(Hive::ClassesRoot);
  ASSERT_TRUE(reg.OpenKey(".doc", true));
  ASSERT_TRUE(reg.WriteString("", " Word.Document "));
  ASSERT_TRUE(reg.OpenKey("Word.Document\\CurVer", true));
  ASSERT_TRUE(reg.WriteString("", "Word.Document.12"));
  ASSERT_TRUE(reg.OpenKey("Word.Document.12\\CurVer", true));
  ASSERT_TRUE(reg.WriteString("", "Word.Document"));  // a loop must not hang

  EXPECT_FALSE(TRegOp::VerbExists("doc", "koraquillet"));
  // The ProgID is trimmed and CurVer is followed until the chain would repeat, ending at
  // Word.Document.12; the command gets outer quotes, giving "/opt/v/veltrane" "%1", and later
  // lookups ignore the leading dot and the case of both extension and verb.
  ASSERT_TRUE(TRegOp::RegisterVerb("doc", "koraquillet", "/opt/v/veltrane\" \"%1", "Convert"));
  EXPECT_TRUE(TRegOp::VerbExists(".DOC", "KoraQuillet"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Word.Document.12\\shell\\koraquillet\\command"));
  EXPECT_EQ(reg.ReadString(""), "\"/opt/v/veltrane\" \"%1\"");

  // With no class entry for .wri, registering creates "wriFile" as its ProgID and writes the verb
  // under it.
  ASSERT_TRUE(TRegOp::RegisterVerb("wri", "koraquillet", "\"x\" \"%1\"", "Convert"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(".wri"));
  EXPECT_EQ(reg.ReadString(""), "wriFile");
  EXPECT_TRUE(reg.KeyExists("wriFile\\shell\\koraquillet\\command"));

  EXPECT_TRUE(TRegOp::RemoveVerb("doc", "koraquillet"));
  EXPECT_FALSE(reg.KeyExists("Word.Document.12\\shell\\koraquillet"));
  // rtf has no ProgID here, so removal finds nothing and returns false.
  EXPECT_FALSE(TRegOp::RemoveVerb("rtf", "koraquillet"));  // no ProgID: nothing to do
}

TEST_F(ShellVerbTest, InstallTwiceLeavesOneVerbPerTypeAndRemoveTakesAllAway) {
  const fs::path program = "/opt/veltrane/bin/veltrane";
  // Installing twice must give the same result as installing once.
  InstallContextMenu(program);
  InstallContextMenu(program);
  const std::string hive = ReadFile(home_ / "registry" / "HKEY_CLASSES_ROOT.reg");
  for (const std::string& ext : VerbExtensions()) {
    EXPECT_TRUE(TRegOp::VerbExists(ext, kVerbKey)) << ext;
    const std::string section = "[HKEY_CLASSES_ROOT\\" + ext + "File\\shell\\koraquillet\\command]";
    EXPECT_NE(hive.find(section), std::string::npos) << ext;
  }
  const std::regex verb_key(R"(\\shell\\koraquillet\])");
  // Exactly six koraquillet verb keys appear in the hive after two installs, so the second install
  // adds no duplicates.
  EXPECT_EQ(std::distance(std::sregex_iterator(hive.begin(), hive.end(), verb_key), std::sregex_iterator()), 6);
  // In the .reg text each quote of the stored command is escaped with a backslash.
  EXPECT_NE(hive.find("@=\"\\\"/opt/veltrane/bin/veltrane\\\" \\\"%1\\\"\""), std::string::npos);

  // The desktop entry runs the program with %f, has a koraquillet action, and lists
  // application/msword exactly once in MimeType.
  const std::string entry = ReadFile(home_ / "applications" / kVerbDesktopFile);
  EXPECT_NE(entry.find("Exec=/opt/veltrane/bin/veltrane %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("[Desktop Action koraquillet]\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=application/msword;"), std::string::npos);
  EXPECT_EQ(entry.find("application/msword;", entry.find("application/msword;") + 1), std::string::npos);

  // Removal clears the verb for every extension and deletes the desktop entry.
  RemoveContextMenu();
  for (const std::string& ext : VerbExtensions()) EXPECT_FALSE(TRegOp::VerbExists(ext, kVerbKey)) << ext;
  EXPECT_FALSE(fs::exists(home_ / "applications" / kVerbDesktopFile));
}

}  // namespace
}  // namespace veltrane::app
