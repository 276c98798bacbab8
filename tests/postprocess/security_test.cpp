// TPDFSecurity: what the security page asks of the engine, and its registry group.
#include "postprocess/security.h"

#include <gtest/gtest.h>


#include "pdf/content/engine.h"
#include "platform/registry.h"
#include "tests/platform/home_fixture.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::postprocess {
namespace {

using veltrane::testing::Saved;
using veltrane::testing::TempFolder;

// The /P an applied security writes, read back from the saved file.
int64_t AppliedP(TPDFSecurity& security, TempFolder& folder) {
  // A fresh engine for each call, so the /P comes only from this security object.
  pdf::TPDFEngine engine;
  EXPECT_TRUE(security.Apply(engine));
  Saved saved(engine, folder);
  EXPECT_TRUE(saved.ok());
  pdf::TPDFObject* e = saved.doc().Trailer()->GetValue("Encrypt", true);
  // 0 stands for a missing /Encrypt dictionary; none of the expected values is 0, so a missing
  // dictionary fails the comparison.
  return e && e->AsDictionary() ? e->AsDictionary()->GetInteger("P", 0) : 0;
}

TEST(Security, PermissionsAskedOfTheEngine) {
  TempFolder folder;
  // All rights except what a bit clears; with 128-bit strength.
  const int64_t all = -4;
  // The base -3904 has every bit used by the cases clear, so each case's own bits show up alone;
  // for example, "high print" expects -3904 | 4 | 2048.
  const struct {
    const char* name;
    int print;
    ChangesListEntry changes;
    bool copy;
    int64_t p;
  } cases[] = {
      {"nothing", 0, ChangesListEntry::None, false, -3904},
      {"high print", 2, ChangesListEntry::None, false, -3904 | 4 | 2048},
      {"low print", 1, ChangesListEntry::None, false, -3904 | 4},
      {"copy", 0, ChangesListEntry::None, true, -3904 | 16 | 512},
      {"forms", 0, ChangesListEntry::FormFilling, false, -3904 | 256},
      {"commenting", 0, ChangesListEntry::Commenting, false, -3904 | 32 | 256},
      {"assembly", 0, ChangesListEntry::Assembly, false, -3904 | 1024},
      {"any", 0, ChangesListEntry::Any, false, -3904 | 8 | 32 | 256 | 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFSecurity s;
    s.SecurityOn = true;
    s.PermissionsOn = true;
    s.PermissionsPassword = "boss";
    s.PrintAllow = c.print;
    s.ChangeRights = ChangeRightsForEntry(c.changes);
    // Copy permission adds bits 16 and 512 in the "copy" case.
    s.SetCopyContent(c.copy);
    EXPECT_EQ(AppliedP(s, folder), c.p);
    // Mapping an entry to rights and back gives the same entry.
    EXPECT_EQ(EntryForChangeRights(s.ChangeRights), c.changes);
  }
  // Both password options off: empty passwords, every right, and the members are cleared.
  TPDFSecurity open;
  open.SecurityOn = true;
  open.OpenPassword = "stale";
  open.PermissionsPassword = "stale";
  // Apply still succeeds with no password option on, and /P is -4.
  EXPECT_EQ(AppliedP(open, folder), all);
  // Apply clears the password members whose options are off.
  EXPECT_EQ(open.OpenPassword, "");
  EXPECT_EQ(open.PermissionsPassword, "");
}

// Turning copying on also turns on the accessibility flag, but turning copying off leaves that
// flag set.
TEST(Security, CopySetsAccessibilityButClearingCopyKeepsIt) {
  TPDFSecurity s;
  s.SetCopyContent(true);
  EXPECT_TRUE(s.AccessibilityCopy());
  s.SetCopyContent(false);
  EXPECT_TRUE(s.AccessibilityCopy());
}

TEST(Security, LevelsChooseTheCipher) {
  TempFolder folder;
  const int revisions[] = {2, 3, 4, 6};  // RC4 40-bit, RC4 128-bit, AES-128, AES-256
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    TPDFSecurity s;
    s.SecurityOn = s.OpenPasswordOn = true;
    s.OpenPassword = "reader";
    s.EncryptionLevel = level;
    pdf::TPDFEngine engine;
    ASSERT_TRUE(s.Apply(engine));
    // These engine calls return 1 on success.
    ASSERT_EQ(engine.SaveToFile(folder.File("level.pdf")), 1);
    pdf::TPDFEngine back;
    ASSERT_EQ(back.LoadFromFile(folder.File("level.pdf")), 1);
    EXPECT_EQ(back.Encrypted(), 1);
    // A wrong password is refused with 0; the expected 5 is the case with no separate permissions
    // password.
    EXPECT_EQ(back.SetPassword("other"), 0);
    EXPECT_EQ(back.SetPassword("reader"), 5);  // no permissions password: both
    // The engine is saved again through the helper so the R entry of /Encrypt can be read; levels
    // 1 to 4 give revisions 2, 3, 4 and 6.
    Saved saved(engine, folder);
    ASSERT_TRUE(saved.ok());
    pdf::TPDFObject* e = saved.doc().Trailer()->GetValue("Encrypt", true);
    ASSERT_TRUE(e && e->AsDictionary());
    EXPECT_EQ(e->AsDictionary()->GetInteger("R", 0), revisions[level - 1]);
  }
}

TEST(Security, UnknownLevelAndRemovingAnEncryption) {
  TempFolder folder;
  TPDFSecurity bad;
  bad.SecurityOn = true;
  bad.EncryptionLevel = 5;
  pdf::TPDFEngine engine;
  // Level 5 makes Apply throw SecurityError instead of choosing a cipher.
  EXPECT_THROW(bad.Apply(engine), SecurityError);

  // An input encrypted with the stored permissions password comes out decrypted.
  TPDFSecurity on;
  on.SecurityOn = true;
  on.OpenPasswordOn = on.PermissionsOn = true;
  on.OpenPassword = "reader";
  on.PermissionsPassword = "boss";
  on.EncryptionLevel = 1;
  // The same engine is used after the throw and Apply succeeds, so a failed Apply leaves it
  // usable.
  ASSERT_TRUE(on.Apply(engine));
  ASSERT_EQ(engine.SaveToFile(folder.File("enc.pdf")), 1);

  // Each pass gives the off object one correct password and "other" for the second; either correct
  // one lets Apply decrypt the input and return true.
  for (const char* stored : {"boss", "reader"}) {
    pdf::TPDFEngine input;
    ASSERT_EQ(input.LoadFromFile(folder.File("enc.pdf")), 1);
    TPDFSecurity off;
    // Comparing with a std::string compares the text, not the pointer.
    off.PermissionsPassword = stored == std::string("boss") ? "boss" : "other";
    off.OpenPassword = stored == std::string("reader") ? "reader" : "other";
    EXPECT_TRUE(off.Apply(input)) << stored;
    EXPECT_EQ(input.Encrypted(), 0);
  }
  pdf::TPDFEngine input;
  ASSERT_EQ(input.LoadFromFile(folder.File("enc.pdf")), 1);
  TPDFSecurity none;
  // A default object holds no matching password, so Apply returns false and the input stays
  // encrypted.
  EXPECT_FALSE(none.Apply(input));
  EXPECT_EQ(input.Encrypted(), 1);
}

using SecurityRegistry = veltrane::testing::TempHome;

TEST_F(SecurityRegistry, KeepsPasswordsEncodedAndStopsAtAMissingValue) {
  TPDFSecurity fresh;
  // A fresh home has no group, so loading returns false and SecurityOn keeps its default of false.
  EXPECT_FALSE(fresh.LoadFromRegistry());  // no group: defaults stay
  EXPECT_FALSE(fresh.SecurityOn);
  TPDFSecurity s;
  s.SecurityOn = true;
  s.OpenPasswordOn = true;
  s.OpenPassword = "Geheim-Wort-1";
  s.PermissionsOn = true;
  s.PermissionsPassword = "Chef-Passwort-2";
  s.PrintAllow = 2;
  s.ChangeRights = ChangeRightsForEntry(ChangesListEntry::Commenting);
  s.SetCopyContent(true);
  ASSERT_TRUE(s.SaveToRegistry());

  TPDFSecurity back;
  EXPECT_TRUE(back.LoadFromRegistry());
  EXPECT_TRUE(back.SecurityOn && back.OpenPasswordOn && back.PermissionsOn && back.CopyContent());
  EXPECT_EQ(back.OpenPassword, "Geheim-Wort-1");
  EXPECT_EQ(back.PermissionsPassword, "Chef-Passwort-2");
  EXPECT_EQ(back.PrintAllow, 2);
  // The Commenting entry is stored as 6.
  EXPECT_EQ(back.ChangeRights, 6);
  // s never set a level, so the 2 read back is the default that was saved.
  EXPECT_EQ(back.EncryptionLevel, 2);

  // The hive is a plain file: reading it shows the value names but neither password in clear text.
  const std::string hive = ReadFile(home_ / "registry" / "HKEY_CURRENT_USER.reg");
  ASSERT_NE(hive.find("OpenPassword"), std::string::npos);
  EXPECT_EQ(hive.find("Geheim-Wort-1"), std::string::npos);
  EXPECT_EQ(hive.find("Chef-Passwort-2"), std::string::npos);

  // The AES levels are kept; settings stored before there was a level keep level 2.
  s.EncryptionLevel = 4;
  ASSERT_TRUE(s.SaveToRegistry());
  TPDFSecurity aes;
  EXPECT_TRUE(aes.LoadFromRegistry());
  EXPECT_EQ(aes.EncryptionLevel, 4);
  platform::Registry registry(platform::Hive::CurrentUser);
  ASSERT_TRUE(registry.OpenKey(kSecurityKey, false));
  // Deleting the value stands for settings written before the level existed; loading still
  // succeeds and gives level 2.
  ASSERT_TRUE(registry.DeleteValue("EncryptionLevel"));
  TPDFSecurity older;
  EXPECT_TRUE(older.LoadFromRegistry());
  EXPECT_EQ(older.EncryptionLevel, 2);

  // Reading stops at the first missing value; the later members keep their defaults.
  ASSERT_TRUE(registry.OpenKey(kSecurityKey, false));
  // PrintAllow is read after PermissionsPassword and before ChangeRights and the copy flag, so
  // loading returns false with the earlier members filled and the later ones at their defaults.
  ASSERT_TRUE(registry.DeleteValue("PrintAllow"));
  TPDFSecurity partial;
  EXPECT_FALSE(partial.LoadFromRegistry());
  EXPECT_EQ(partial.PermissionsPassword, "Chef-Passwort-2");
  EXPECT_EQ(partial.ChangeRights, 0);
  EXPECT_FALSE(partial.CopyContent());
}

// A stored password that does not decode never turns into an unprotected document.
TEST_F(SecurityRegistry, PasswordThatDoesNotDecodeStopsTheProtection) {
  // Each stored password value is overwritten in turn with text that is not in the stored
  // encoding.
  for (const char* name : {"OpenPassword", "PermissionPassword"}) {
    SCOPED_TRACE(name);
    TPDFSecurity s;
    s.SecurityOn = s.OpenPasswordOn = s.PermissionsOn = true;
    s.OpenPassword = "reader";
    s.PermissionsPassword = "boss";
    ASSERT_TRUE(s.SaveToRegistry());
    platform::Registry registry(platform::Hive::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(kSecurityKey, false));
    ASSERT_TRUE(registry.WriteString(name, "typed in by hand"));
    TPDFSecurity back;
    // The load result is ignored; the value that does not decode must come out of Apply as a
    // SecurityError, not as an empty password.
    back.LoadFromRegistry();
    pdf::TPDFEngine engine;
    try {
      back.Apply(engine);
      ADD_FAILURE() << "applied";
    } catch (const SecurityError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be decoded"), std::string::npos) << e.what();
    }
    // With that password's option off the value is not used, and protection goes on.
    (name == std::string("OpenPassword") ? back.OpenPasswordOn : back.PermissionsOn) = false;
    EXPECT_TRUE(back.Apply(engine));
    EXPECT_EQ(engine.Encrypted(), 1);
  }
}

}  // namespace
}  // namespace veltrane::postprocess
