/*
 * Checks the settings objects against a fresh temporary home. Constructing ApplicationSettings
 * loads its four property sets (security, merge, app, watermark) from kSettingsKey in the
 * CurrentUser hive and registers it as CurrentSettings. Destruction writes every property that is
 * not excluded, all into that one key, so names shared by two sets are stored once and the set
 * saved last decides the value. Stored values that do not parse keep their defaults and are
 * reported on stderr. Floating-point values are written as strings with the locale's decimal
 * separator, and the reader also accepts ".".
 */
#include <set>

#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/application_settings.h"
#include "settings/locale_number.h"
#include "settings/text_compare.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::settings {
namespace {

using platform::Hive;
using platform::Registry;
using platform::ValueKind;

class SettingsTest : public testing::TempHome {
 protected:
  // The key is created when missing; EXPECT is used because ASSERT cannot appear in a function
  // that returns a value.
  Registry OpenSettingsKey() {
    Registry reg(Hive::CurrentUser);
    EXPECT_TRUE(reg.OpenKey(kSettingsKey, true));
    return reg;
  }
};

TEST_F(SettingsTest, FirstStartHasTheDefaultsAndTheEndWritesEveryStoredProperty) {
  std::set<std::string> expected;
  {
    ApplicationSettings s;
    // The object registers itself while it lives; once it is destroyed CurrentSettings is back to
    // nullptr.
    ASSERT_EQ(CurrentSettings(), &s);
    EXPECT_EQ(s.security.hTimeout, 60);
    EXPECT_EQ(s.security.hPapersize, 7);
    EXPECT_EQ(s.security.cmbackupop, 1);
    EXPECT_TRUE(s.security.cmisBackup);
    EXPECT_EQ(s.security.hBookmarkLevel, 3);
    EXPECT_EQ(s.merge.olOpenZoomValue, 2147483647);
    EXPECT_EQ(s.merge.otMaxLevel, 2147483647);
    EXPECT_EQ(s.merge.otGap, 14.0);
    EXPECT_EQ(s.merge.oiDefaultDPI, 300.0);
    EXPECT_EQ(s.app.PLayoutPageNum, 1);
    EXPECT_EQ(s.app.PPDFPropertyTitles(), "");
    EXPECT_EQ(s.app.Applocation, platform::ProgramFile().string());
    // Collects every non-excluded property name of all four sets, case-folded, because registry
    // names are compared that way below.
    for (const TBaseSettings* obj : {static_cast<const TBaseSettings*>(&s.security),
                                     static_cast<const TBaseSettings*>(&s.merge),
                                     static_cast<const TBaseSettings*>(&s.app),
                                     static_cast<const TBaseSettings*>(&s.watermark)})
      for (const auto& p : obj->Properties())
        if (!obj->IsExcluded(p.name)) expected.insert(FoldCase(p.name));
    // olOpenZoomValue is excluded, so this change must not reach the registry.
    s.merge.olOpenZoomValue = 150;
    s.watermark.cmisBackup = false;  // the security set saves last and wins
  }
  EXPECT_EQ(CurrentSettings(), nullptr);
  Registry reg = OpenSettingsKey();
  std::set<std::string> stored;
  for (const auto& n : reg.GetValueNames()) stored.insert(FoldCase(n));
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(stored.count("olopenzoomvalue") + stored.count("registrykey") + stored.count("name"), 0u);
  // 92 names in all, with the names the sets share counted once.
  EXPECT_EQ(stored.size(), 46u + 25u + 13u + 8u);  // cmisBackup and cmbackuppath once
  // Booleans and integers are stored as DWORDs and doubles as strings, so 72.0 reads back as "72".
  EXPECT_EQ(reg.ReadDWord("cmisBackup"), 1u);
  EXPECT_EQ(reg.ReadDWord("hAutoRun"), 0u);
  EXPECT_EQ(reg.ReadString("otLeft"), "72");
  EXPECT_EQ(reg.ReadString("PMarginLeft"), "0");
  EXPECT_EQ(reg.ReadDWord("otMaxLevel"), 0x7FFFFFFFu);
}

TEST_F(SettingsTest, ChangedValuesSurviveSaveAndLoadAndAssignCopiesThem) {
  {
    ApplicationSettings s;
    s.security.hTimeout = 3600;
    s.security.hdIndir = "/srv/in \"quoted\"";
    s.security.hDeleteSourceAfter = true;
    s.security.cmbackupop = 65535;
    s.security.hmargtop = -5;
    s.merge.otLeft = 0.5;
    s.app.PMarginLeft = 1.25;
    // The titles behave as a recent-values list, so the second call puts "Report" before "Memo".
    s.app.SetPPDFPropertyTitles("Memo");
    s.app.SetPPDFPropertyTitles("Report");
    s.app.Applocation = "/opt/veltrane/veltrane";
  }
  ApplicationSettings s;
  EXPECT_EQ(s.security.hTimeout, 3600);
  EXPECT_EQ(s.security.hdIndir, "/srv/in \"quoted\"");
  EXPECT_TRUE(s.security.hDeleteSourceAfter);
  EXPECT_EQ(s.security.cmbackupop, 65535);
  EXPECT_EQ(s.security.hmargtop, -5);
  EXPECT_EQ(s.merge.otLeft, 0.5);
  EXPECT_EQ(s.app.PMarginLeft, 1.25);
  EXPECT_EQ(s.app.PPDFPropertyTitles(), "Report\r\nMemo");
  EXPECT_EQ(s.app.Applocation, "/opt/veltrane/veltrane");

  // Assign copies the stored values, but Name keeps the target's own value and RegistryKey ends up
  // as kSettingsKey.
  TAPPSettings copy;
  copy.AutoLoad = false;
  copy.Name = "keep";
  copy.SetPPDFPropertyTitles("Other");
  s.app.Name = "source";
  ASSERT_TRUE(copy.Assign(s.app));
  EXPECT_EQ(copy.Name, "keep");
  EXPECT_EQ(copy.RegistryKey, kSettingsKey);
  EXPECT_EQ(copy.PPDFPropertyTitles(), "Report\r\nMemo");  // copied, not merged
  EXPECT_EQ(copy.PMarginLeft, 1.25);
  TMergeSetting other;
  other.AutoLoad = false;
  // A set of another type is refused.
  EXPECT_FALSE(copy.Assign(other));
}

// A string where a number belongs, a malformed number, and a DWORD where a string belongs each
// leave the default and put the name on stderr; a DWORD where a number belongs is taken.
TEST_F(SettingsTest, GarbageInStoredValuesKeepsDefaultsAndIsReported) {
  {
    Registry reg = OpenSettingsKey();
    reg.WriteString("hTimeout", "sixty");
    reg.WriteString("otLeft", "1.2.3");
    reg.WriteDWord("hdIndir", 7);
    reg.WriteDWord("hPapersize", 4);
  }
  ::testing::internal::CaptureStderr();
  ApplicationSettings s;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.security.hTimeout, 60);
  EXPECT_EQ(s.merge.otLeft, 72.0);
  EXPECT_EQ(s.security.hdIndir, "");
  EXPECT_EQ(s.security.hPapersize, 4);
  for (const char* name : {"hTimeout", "otLeft", "hdIndir"}) EXPECT_NE(err.find(name), std::string::npos) << err;
  // AutoLoad is switched off on every set before destruction, the step that saves in the first
  // test.
  s.security.AutoLoad = s.merge.AutoLoad = s.app.AutoLoad = s.watermark.AutoLoad = false;
}

TEST(LocaleNumber, FloatsUseTheLocaleSeparatorAndReadBack) {
  EXPECT_EQ(FormatDouble(0.5, ","), "0,5");
  EXPECT_EQ(FormatDouble(72.0, ","), "72");
  EXPECT_EQ(FormatDouble(0.1, "."), "0.1");
  EXPECT_EQ(ParseDouble(" 0,5 ", ","), 0.5);
  EXPECT_EQ(ParseDouble("0.5", ","), 0.5);  // written under another locale
  EXPECT_EQ(ParseDouble("-1e3", "."), -1000.0);
  // Each of these yields no value: empty text, a second separator, the other separator, non-finite
  // values and overflow.
  for (const char* bad : {"", "abc", "1,5", "1.2.3", "nan", "inf", "1e999"}) EXPECT_FALSE(ParseDouble(bad, ".")) << bad;
  // Formatting keeps enough digits for 1/3 to read back exactly.
  EXPECT_EQ(ParseLocaleDouble(FormatLocaleDouble(1.0 / 3)), 1.0 / 3);
}

}  // namespace
}  // namespace veltrane::settings
