// Named lock, code pages and GUIDs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "platform/code_page.h"
#include "platform/guid.h"
#include "platform/named_mutex.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::platform {
namespace {

// Each test here runs with the TempHome fixture's home_ folder, and the named lock is expected as
// the file run/<name>.lock under it.
class NamedMutexTest : public testing::TempHome {};

TEST_F(NamedMutexTest, SecondHolderSeesTheLockUntilTheFirstReleasesIt) {
  auto first = std::make_unique<NamedMutex>("Veltrane");
  ASSERT_TRUE(first->Held());
  EXPECT_TRUE(std::filesystem::exists(home_ / "run" / "Veltrane.lock"));
  {
    // The second holder lives in its own block so it is destroyed before the flock probe below,
    // which then sees only the first holder's lock.
    NamedMutex second("Veltrane");
    EXPECT_TRUE(second.AlreadyExists());
    EXPECT_FALSE(second.Held());
  }
  // Scripts see the same lock through flock(1).
  const std::string probe = "flock -n '" + (home_ / "run" / "Veltrane.lock").string() + "' true";
  // flock -n exits nonzero when it cannot take the lock at once, so a nonzero status means the
  // lock file is really locked for other processes too.
  EXPECT_NE(std::system(probe.c_str()), 0);

  // A program started while the lock is held must not keep it after we let go.
  int exec_seen[2];
  // With O_CLOEXEC both pipe ends close in the child at exec, so once the parent drops its write
  // end, its read returns end of file only after the child has run exec.
  ASSERT_EQ(::pipe2(exec_seen, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(exec_seen[1]);
  char byte;
  EXPECT_EQ(::read(exec_seen[0], &byte, 1), 0);  // end of file: the child has run exec
  ::close(exec_seen[0]);
  // The sleep child still runs here, so taking the lock again below succeeds only if the child did
  // not inherit the lock past exec.
  first.reset();
  NamedMutex third("Veltrane");
  EXPECT_TRUE(third.Held());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Every case must convert both ways through UTF-8 and round-trip through UTF-16, including the
// empty string and an embedded zero byte.
TEST(CodePage, Windows1252AndUnicodeConvertBothWays) {
  struct Case {
    std::string cp1252, utf8;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\x80 \xE9t\xE9 \x9F", "\xE2\x82\xAC \xC3\xA9t\xC3\xA9 \xC5\xB8"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined bytes
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Win1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToWin1252(c.utf8), c.cp1252);
    EXPECT_EQ(Utf16ToWin1252(Win1252ToUtf16(c.cp1252)), c.cp1252);
  }
  // A character with no Windows-1252 form and the stray byte 0xFF each turn into a single '?'.
  EXPECT_EQ(Utf8ToWin1252("\xE6\x97\xA5 \xFF x"), "? ? x");
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8ToUtf16(emoji), std::u16string(u"\U0001F600"));
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), emoji);
  // A lone high surrogate becomes the replacement character U+FFFD, encoded as EF BF BD, and the
  // text after it is kept.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  // A sequence cut short at the end of the input also becomes U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
  EXPECT_TRUE(IsValidUtf8(emoji));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));  // overlong
}

// The pattern requires the version digit 4 and a variant digit of 8, 9, A or B, all in upper case
// inside braces.
TEST(Guid, RandomVersion4InUpperCaseWithBraces) {
  const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string g = CreateGuidText();
    EXPECT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  // All 50 texts must be distinct, so no two calls may repeat a GUID.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace veltrane::platform
