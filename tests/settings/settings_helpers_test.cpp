// History lists, the password codec and start at logon.
#include "platform/registry.h"
#include "settings/recent_values.h"
#include "settings/run_at_logon.h"
#include "settings/text_codec.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::settings {
namespace {

// Each case adds value to history: a value equal except for case (also "Über" over "über") moves
// to the front in its new spelling, blank values change nothing, the value is trimmed, the ninth
// entry "8" falls off, and bare \n or \r become \r\n with empty lines dropped.
TEST(RecentValues, NewestFirstCaseInsensitiveAtMostEight) {
  struct Case {
    std::string value, before, after;
  };
  const std::vector<Case> cases = {
      {"Report", "Memo\r\nreport", "Report\r\nMemo"},
      {"  \t", "Memo", "Memo"},
      {"", "", ""},
      {"First", "", "First"},
      {" padded ", "Memo", "padded \r\nMemo"},  // the joined text is trimmed
      {"Über", "über\r\nA", "Über\r\nA"},
      {"i", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", "i\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
      {"x", "a\r\n\r\n  \r\nb\nc\rd", "x\r\na\r\nb\r\nc\r\nd"},
  };
  for (const auto& c : cases) {
    std::string history = c.before;
    AddRecentValue(c.value, history);
    EXPECT_EQ(history, c.after) << "adding \"" << c.value << "\" to \"" << c.before << "\"";
  }
}

TEST(TextCodec, LengthsRandomFillerAndRoundTrip) {
  EXPECT_EQ(EncodeText(""), "");
  EXPECT_EQ(DecodeText(""), "");
  for (size_t n : {1u, 2u, 3u, 47u, 48u, 49u, 96u, 97u, 200u}) {
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain += static_cast<char>((i * 37 + 5) & 0xFF);
    const std::string a = EncodeText(plain), b = EncodeText(plain);
    // The length is the 6-bit character count rounded up to blocks of 64: n=48 gives
    // (384+383)/384*64 = 64 and n=49 gives (392+383)/384*64 = 128.
    EXPECT_EQ(a.size(), (n * 8 + 6 * 64 - 1) / (6 * 64) * 64) << n;
    EXPECT_EQ(a.find_first_not_of(BuiltInCodecTables().alphabet + "$"), std::string::npos);
    EXPECT_EQ(DecodeText(a), plain) << n;
    EXPECT_EQ(DecodeText(b), plain) << n;
    // Two encodings can only differ when filler fits after the "$": n=1 needs 2 characters and
    // leaves 61 for filler, while n=47 needs 63 and n=48 exactly 64, so those are skipped.
    const size_t chars = (n * 8 + 5) / 6;
    if (chars % 64 != 0 && chars % 64 != 63) {
      EXPECT_NE(a, b) << n;  // random filler after the "$"
    }
    EXPECT_EQ(a.find("p@ss"), std::string::npos);
  }
  // DecodeText answers "" both for empty input and for text it cannot read, here a length that is
  // not a multiple of 64.
  EXPECT_EQ(DecodeText("p@ssw0rd with the wrong length"), "");
  EXPECT_EQ(DecodeText(std::string(64, '#')), "");
}

TEST(TextCodec, DamagedStoredTextIsNotAnEmptyPassword) {
  EXPECT_EQ(TryDecodeText(""), std::optional<std::string>(""));
  EXPECT_EQ(TryDecodeText(EncodeText("secret")), std::optional<std::string>("secret"));
  // 48 bytes fill one 64-character block exactly, so the length is valid and only the '#' at index
  // 10 makes it undecodable.
  std::string foreign = EncodeText(std::string(48, 'x'));  // 64 characters, no padding
  foreign[10] = '#';
  for (const std::string& stored : {std::string("plain text"), std::string(64, '#'), foreign})
    EXPECT_FALSE(TryDecodeText(stored)) << stored;
}

class CodecSettingTest : public testing::TempHome {};

// Valid Alphabet and Permutation values under kCodecKey in the LocalMachine hive replace the
// built-in tables, so text encoded before the change no longer decodes.
TEST_F(CodecSettingTest, TablesComeFromTheSettingWhenValid) {
  const std::string plain = "geheim";
  const std::string builtin = EncodeText(plain);
  platform::Registry reg(platform::Hive::LocalMachine);
  ASSERT_TRUE(reg.OpenKey(kCodecKey, true));
  std::string alphabet = BuiltInCodecTables().alphabet;
  std::reverse(alphabet.begin(), alphabet.end());
  ASSERT_TRUE(reg.WriteString("Alphabet", alphabet));
  std::string perm;
  // Builds "64,63,...,2,1", a 1-based order of the 64 positions with no trailing comma.
  for (int i = 64; i >= 1; --i) perm += std::to_string(i) + (i > 1 ? "," : "");
  ASSERT_TRUE(reg.WriteString("Permutation", perm));
  EXPECT_EQ(CurrentCodecTables().alphabet, alphabet);
  EXPECT_EQ(DecodeText(EncodeText(plain)), plain);
  EXPECT_NE(DecodeText(builtin), plain);

  // An alphabet without its first character and with "$" added is rejected, so the earlier
  // built-in encoding decodes again.
  ASSERT_TRUE(reg.WriteString("Alphabet", alphabet.substr(1) + "$"));  // invalid: built-in again
  EXPECT_EQ(CurrentCodecTables().alphabet, BuiltInCodecTables().alphabet);
  EXPECT_EQ(DecodeText(builtin), plain);
}

class RunAtLogonTest : public testing::TempHome {};

// On writes a "veltrane" value in kRunKey naming this executable plus an autostart entry whose
// Exec line is that path; off removes both and succeeds even when already off.
TEST_F(RunAtLogonTest, ValueAndAutostartEntryExistExactlyWhileOn) {
  const auto entry = home_ / "autostart" / kAutostartFile;
  platform::Registry reg(platform::Hive::CurrentUser);
  EXPECT_TRUE(SetRunAtLogon(false));  // nothing to remove is fine
  ASSERT_TRUE(SetRunAtLogon(true));
  ASSERT_TRUE(reg.OpenKey(kRunKey, false));
  const auto path = reg.ReadString("veltrane");
  ASSERT_TRUE(path);
  EXPECT_TRUE(std::filesystem::equivalent(*path, "/proc/self/exe"));
  const std::string text = ReadFile(entry);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=" + *path + "\n"), std::string::npos) << text;
  ASSERT_TRUE(SetRunAtLogon(false));
  EXPECT_FALSE(reg.ValueExists("Veltrane"));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(SetRunAtLogon(false));
}

}  // namespace
}  // namespace veltrane::settings
