// The engine's encryption methods: error codes, the permission value and its check byte,
// passwords, Unencrypt, and what a saved encrypted document looks like.
#include <gtest/gtest.h>

#include "pdf/content/engine.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::pdf {
namespace {

using veltrane::testing::Saved;
using veltrane::testing::TempFolder;

// Reads an integer from the saved trailer's /Encrypt dictionary. Returns -999999 when /Encrypt or
// the key is missing, so a failed check shows that value.
int64_t EncryptEntry(Saved& saved, const char* key) {
  TPDFObject* e = saved.doc().Trailer()->GetValue("Encrypt", true);
  return e && e->AsDictionary() ? e->AsDictionary()->GetInteger(key, -999999) : -999999;
}

TEST(EngineSecurity, PermissionValueAndEncryptErrors) {
  TPDFEngine engine;
  const int all = engine.Permissions(1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(all & 0xFF, 255);
  // Flags one and eight give 0x81: the first flag is the lowest bit of the byte, the last the
  // highest.
  EXPECT_EQ(engine.Permissions(1, 0, 0, 0, 0, 0, 0, 1) & 0xFF, 0x81);
  // Only exactly 1 counts as a granted flag.
  EXPECT_EQ(engine.Permissions(2, 0, 0, 0, 0, 0, 0, 0) & 0xFF, 0);

  // Strength 4 is refused with 101, and flipping bit 0x10000 in an otherwise valid value is
  // refused with 102.
  EXPECT_EQ(engine.Encrypt("o", "u", 4, all), 0);
  EXPECT_EQ(engine.LastErrorCode(), 101);
  EXPECT_EQ(engine.Encrypt("o", "u", 1, all ^ 0x10000), 0);
  EXPECT_EQ(engine.LastErrorCode(), 102);
  // After both refusals nothing is encrypted, and SetPassword on a plain document returns 3.
  EXPECT_EQ(engine.Encrypted(), 0);
  EXPECT_EQ(engine.EncryptionStrength(), 0);
  EXPECT_EQ(engine.SetPassword("x"), 3);
  EXPECT_EQ(engine.Unencrypt(), 0);

  ASSERT_EQ(engine.Encrypt("o", "u", 0, all), 1);
  EXPECT_EQ(engine.LastErrorCode(), 0);
  EXPECT_EQ(engine.Encrypted(), 1);
  // Strength 0 reports 40 bits, while the loaded strength-1 file below reports 128.
  EXPECT_EQ(engine.EncryptionStrength(), 40);
  // Encrypting twice is refused with 103, and the information can then no longer be set (201).
  EXPECT_EQ(engine.Encrypt("o", "u", 1, all), 0);
  EXPECT_EQ(engine.LastErrorCode(), 103);
  EXPECT_EQ(engine.SetInformation(2, "Author"), 0);
  EXPECT_EQ(engine.LastErrorCode(), 201);
}

TEST(EngineSecurity, WrittenPermissionValues) {
  TempFolder folder;
  const struct {
    int flags, strength;
    int64_t p;
  } cases[] = {{1, 1, -4}, {0, 1, -3904}, {0, 0, -64}};
  for (const auto& c : cases) {
    TPDFEngine engine;
    const int f = c.flags;
    ASSERT_EQ(engine.Encrypt("o", "u", c.strength, engine.Permissions(f, f, f, f, f, f, f, f)), 1);
    Saved saved(engine, folder);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(EncryptEntry(saved, "P"), c.p);
    EXPECT_EQ(EncryptEntry(saved, "R"), c.strength == 1 ? 3 : 2);
  }
}

TEST(EngineSecurity, OpenWithPasswordsUnencryptAndKeepModDate) {
  TempFolder folder;
  const std::string path = folder.File("enc.pdf");
  std::string modDate;
  {
    TPDFEngine engine;
    ASSERT_EQ(engine.SetInformation(2, "Secret plans"), 1);
    modDate = engine.GetInformation(8);
    ASSERT_EQ(engine.Encrypt("owner", "user", 1, engine.Permissions(1, 0, 0, 0, 0, 0, 0, 0)), 1);
    ASSERT_EQ(engine.SaveToFile(path), 1);
  }
  TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromFile(path), 1);
  EXPECT_EQ(engine.Encrypted(), 1);
  EXPECT_EQ(engine.EncryptionStrength(), 128);
  // Until a password is given, the encrypted title reads as empty.
  EXPECT_EQ(engine.GetInformation(2), "");
  EXPECT_EQ(engine.Unencrypt(), 0);  // no password accepted yet
  // A wrong password gives 0, the owner password 2 and the user password 1.
  EXPECT_EQ(engine.SetPassword("wrong"), 0);
  EXPECT_EQ(engine.SetPassword("owner"), 2);
  EXPECT_EQ(engine.SetPassword("user"), 1);
  EXPECT_EQ(engine.GetInformation(2), "Secret plans");
  // Saving in mode 1 cannot change the information dictionary.
  EXPECT_EQ(engine.GetInformation(8), modDate);
  EXPECT_FALSE(engine.GetEncryptionFingerprint().empty());

  // With a password accepted, Unencrypt now succeeds. The saved copy has no encryption and holds
  // the plain title.
  ASSERT_EQ(engine.Unencrypt(), 1);
  EXPECT_EQ(engine.Encrypted(), 0);
  EXPECT_EQ(engine.PageCount(), 1);
  EXPECT_EQ(engine.GetEncryptionFingerprint(), "");
  Saved saved(engine, folder, "plain.pdf");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.doc().EncryptionMode(), 0);
  EXPECT_EQ(saved.doc().GetInfoEntry("Title"), "Secret plans");
}

TEST(EngineSecurity, FingerprintCarriesTheEncryptionToAnotherDocument) {
  TempFolder folder;
  TPDFEngine engine;
  ASSERT_EQ(engine.Encrypt("owner", "user", 1, engine.Permissions(1, 1, 1, 1, 1, 1, 1, 1)), 1);
  const std::string fingerprint = engine.GetEncryptionFingerprint();
  ASSERT_FALSE(fingerprint.empty());

  TPDFEngine other;
  ASSERT_EQ(other.SetInformation(2, "Copied"), 1);
  // The fingerprint carries the passwords, since the user password opens the copy below. A second
  // call fails with 103, as a repeated Encrypt does.
  ASSERT_EQ(other.EncryptWithFingerprint(fingerprint), 1);
  EXPECT_EQ(other.EncryptWithFingerprint(fingerprint), 0);
  EXPECT_EQ(other.LastErrorCode(), 103);
  ASSERT_EQ(other.SaveToFile(folder.File("fp.pdf")), 1);
  TPDFEngine back;
  ASSERT_EQ(back.LoadFromFile(folder.File("fp.pdf")), 1);
  EXPECT_EQ(back.SetPassword("user"), 1);
  EXPECT_EQ(back.GetInformation(2), "Copied");

  TPDFEngine plain;
  // A string not made by GetEncryptionFingerprint is refused with 104.
  EXPECT_EQ(plain.EncryptWithFingerprint("0011AABB"), 0);
  EXPECT_EQ(plain.LastErrorCode(), 104);
}

}  // namespace
}  // namespace veltrane::pdf
