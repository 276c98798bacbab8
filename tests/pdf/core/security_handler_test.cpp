// The standard security handler on whole documents: encrypting, reading back with each
// password, removing the encryption, the permission value and the fingerprint.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/document.h"
#include "pdf/core/security_fingerprint.h"
#include "pdf/core/security_handler.h"
#include "pdf/core/standard_security.h"

using namespace veltrane::pdf;

namespace {

// Written files are searched for both texts: if a text is absent it was enciphered, and if it is
// present it was written plain.
const std::string kTitle = "Secret plans";
const std::string kContent = "BT /F1 12 Tf 72 700 Td (Quarterly figures) Tj ET";

// A one-page document with a title and a content stream.
std::string PlainDocument() {
  // Builds a template document, sets its title, and puts a new content stream in page 1's
  // /Contents, so each test starts from the same unencrypted bytes.
  TPDFDocument doc;
  doc.NewDocumentTemplate();
  doc.SetInfoEntry("Title", kTitle);
  TPDFStream* content = doc.Pool().NewStream(kContent);
  doc.PageTree().FindPage(1)->SetValue("Contents", doc.NewReference(content));
  return doc.WriteToString();
}

// The handler is installed before loading; ApplyEncryption must succeed, and mode 1 is the value
// these tests see for files the handler can encrypt and open.
std::string Encrypted(const std::string& plain, std::string_view owner, std::string_view user,
                      PermissionBits rights, EncryptionCipher cipher) {
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  EXPECT_TRUE(doc.LoadFromMemory(plain));
  EXPECT_TRUE(security.ApplyEncryption(owner, user, rights, cipher));
  EXPECT_EQ(security.EncryptionMode(), 1);
  return doc.WriteToString();
}

// Returns the trailer's /Encrypt as a dictionary, or null when the trailer has none.
TPDFDictionary* EncryptDict(TPDFDocument& doc) {
  TPDFObject* e = doc.Trailer()->GetValue("Encrypt", true);
  return e ? e->AsDictionary() : nullptr;
}

// Reads a file back without giving any password and returns its /P, or 0 when it has no /Encrypt;
// the Encrypt dictionary can be read without a password.
int64_t WrittenP(const std::string& file) {
  TPDFDocument doc;
  EXPECT_TRUE(doc.LoadFromMemory(file));
  TPDFDictionary* encrypt = EncryptDict(doc);
  return encrypt ? encrypt->GetInteger("P", 0) : 0;
}

}  // namespace

// For each cipher, checks the version, key length, revision and /U length that are written. It
// also checks that neither text appears in the bytes, that SetPassword gives 0 for a wrong
// password, 2 for the owner and 1 for the user, and that removal writes plain text again.
TEST(SecurityHandler, EncryptsAndOpensWithEitherPassword) {
  const std::string plain = PlainDocument();
  const struct {
    EncryptionCipher cipher;
    int keyBits, revision, userLength;
    const char* version;
  } cases[] = {
      {EncryptionCipher::Rc4Bits40, 40, 2, 32, "1.4"},
      {EncryptionCipher::Rc4Bits128, 128, 3, 32, "1.4"},
      {EncryptionCipher::Aes128, 128, 4, 32, "1.6"},
      {EncryptionCipher::Aes256, 256, 6, 48, "1.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revision);
    // Rights {15, 15} grant every basic and extended right.
    std::string file = Encrypted(plain, "own", "usr", {15, 15}, c.cipher);
    EXPECT_EQ(file.find(kTitle), std::string::npos);
    EXPECT_EQ(file.find("Quarterly"), std::string::npos);

    TPDFDocument doc;
    auto& security = TPDFStandardSecurity::Install(doc);
    ASSERT_TRUE(doc.LoadFromMemory(file));
    EXPECT_EQ(doc.Version(), c.version);
    EXPECT_EQ(security.EncryptionMode(), 1);
    EXPECT_EQ(security.KeyBits(), c.keyBits);
    EXPECT_EQ(doc.GetInfoEntry("Title"), "");  // no password accepted yet
    EXPECT_EQ(security.SetPassword("bad"), 0);
    // Removal fails while only a wrong password has been tried.
    EXPECT_FALSE(security.RemoveEncryption());
    EXPECT_EQ(security.SetPassword("own"), 2);
    EXPECT_EQ(security.SetPassword("usr"), 1);
    EXPECT_EQ(doc.GetInfoEntry("Title"), kTitle);

    TPDFDictionary* encrypt = EncryptDict(doc);
    ASSERT_NE(encrypt, nullptr);
    EXPECT_EQ(encrypt->GetInteger("R", 0), c.revision);
    std::string u = encrypt->GetValue("U", true)->AsString()->Value;
    ASSERT_EQ(u.size(), size_t(c.userLength));
    // At revisions 3 and 4 the 32-byte /U holds 16 computed bytes followed by 16 zeros; revision 6
    // writes 48 bytes.
    if (c.revision == 3 || c.revision == 4) {
      EXPECT_EQ(u.substr(16), std::string(16, '\0'));
    }

    // After removal the model holds plain values, so the title and content stream appear verbatim
    // and no /Encrypt is written.
    ASSERT_TRUE(security.RemoveEncryption());
    EXPECT_EQ(security.EncryptionMode(), 0);
    std::string out = doc.WriteToString();
    EXPECT_EQ(out.find("/Encrypt"), std::string::npos);
    EXPECT_NE(out.find(kTitle), std::string::npos);
    EXPECT_NE(out.find(kContent), std::string::npos);
  }
}

TEST(SecurityHandler, Aes256PasswordsGoThroughSaslPrep) {
  // The owner typed with a decomposed accent, the user with a no-break space: the other
  // spellings of the same text open the file, a different text does not.
  const std::string file =
      Encrypted(PlainDocument(), "caf" "e\xCC\x81", "pass\xC2\xA0word", {15, 15}, EncryptionCipher::Aes256);
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  ASSERT_TRUE(doc.LoadFromMemory(file));
  EXPECT_EQ(security.SetPassword("caf\xC3\xA9"), 2);
  EXPECT_EQ(security.SetPassword("pass word"), 1);
  // A wrong text gives 0 without undoing the earlier user acceptance: "pass word" still gives 1
  // afterwards, and the title decrypts.
  EXPECT_EQ(security.SetPassword("password"), 0);
  EXPECT_EQ(security.SetPassword("pass word"), 1);
  EXPECT_EQ(doc.GetInfoEntry("Title"), kTitle);
}

// An empty user password is accepted during loading itself, so the title reads without any call to
// SetPassword.
TEST(SecurityHandler, EmptyUserPasswordOpensAtLoad) {
  const std::string plain = PlainDocument();
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  ASSERT_TRUE(doc.LoadFromMemory(Encrypted(plain, "own", "", {15, 15}, EncryptionCipher::Rc4Bits128)));
  EXPECT_TRUE(security.PasswordAccepted());
  EXPECT_EQ(doc.GetInfoEntry("Title"), kTitle);
  EXPECT_EQ(security.SetPassword(""), 1);

  TPDFDocument both;
  auto& bothSecurity = TPDFStandardSecurity::Install(both);
  ASSERT_TRUE(both.LoadFromMemory(Encrypted(plain, "", "", {15, 15}, EncryptionCipher::Rc4Bits128)));
  // With both passwords empty, the empty text matches both owner and user, and SetPassword reports
  // 5 instead of 1 or 2.
  EXPECT_EQ(bothSecurity.SetPassword(""), 5);
}

// Writing twice gives identical bytes, so writing does not encipher the in-memory objects in
// place. A string made after ApplyEncryption is still enciphered on write and reads back with the
// user password.
TEST(SecurityHandler, SavingKeepsTheModelPlainAndEnciphersLaterObjects) {
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  ASSERT_TRUE(doc.LoadFromMemory(PlainDocument()));
  ASSERT_TRUE(security.ApplyEncryption("own", "usr", {15, 15}, EncryptionCipher::Rc4Bits128));
  std::string first = doc.WriteToString();
  EXPECT_EQ(first, doc.WriteToString());
  // An object made after the encryption is enciphered like the others.
  doc.Catalog()->SetValue("Note", doc.NewReference(doc.Pool().NewString("added later")));
  std::string second = doc.WriteToString();
  EXPECT_EQ(second.find("added later"), std::string::npos);

  TPDFDocument back;
  auto& backSecurity = TPDFStandardSecurity::Install(back);
  ASSERT_TRUE(back.LoadFromMemory(second));
  ASSERT_EQ(backSecurity.SetPassword("usr"), 1);
  TPDFObject* note = back.Catalog()->GetValue("Note", true);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->AsString()->Value, "added later");
}

// The three values match what PermissionValue gives for all rights at 128 bits, for no rights at
// 128 bits, and for no rights at 40 bits.
TEST(SecurityHandler, PermissionValuesWritten) {
  const std::string plain = PlainDocument();
  EXPECT_EQ(WrittenP(Encrypted(plain, "o", "u", {15, 15}, EncryptionCipher::Rc4Bits128)), -4);
  EXPECT_EQ(WrittenP(Encrypted(plain, "o", "u", {0, 0}, EncryptionCipher::Rc4Bits128)), -3904);
  EXPECT_EQ(WrittenP(Encrypted(plain, "o", "u", {0, 0}, EncryptionCipher::Rc4Bits40)), -64);
}

// A document that has already been given encryption refuses a second ApplyEncryption, even with
// another cipher.
TEST(SecurityHandler, RefusesToEncryptTwice) {
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  ASSERT_TRUE(doc.LoadFromMemory(PlainDocument()));
  ASSERT_TRUE(security.ApplyEncryption("o", "u", {15, 15}, EncryptionCipher::Rc4Bits128));
  EXPECT_FALSE(security.ApplyEncryption("o", "u", {15, 15}, EncryptionCipher::Rc4Bits40));
}

// A source that keeps /P in 16 bits (61632 denies everything) and one in the usual form: after
// Unencrypt, a new encryption writes the rights it is given, in the source's form.
TEST(SecurityHandler, NewEncryptionUsesItsOwnRightsNotTheSourcePermissions) {
  // Builds an encrypted source with a chosen raw /P. It computes O from owner "own" and an empty
  // user password, derives the file key and U at revision 3, and applies them as a fingerprint, so
  // /P is written exactly as given.
  const std::string plain = PlainDocument();
  const std::string cipherKey = "testkey!!";
  auto sourceWithP = [&](int32_t p) {
    TPDFDocument doc;
    auto& security = TPDFStandardSecurity::Install(doc);
    EXPECT_TRUE(doc.LoadFromMemory(plain));
    StandardSecurityParams params;
    params.revision = 3;
    params.keyBytes = 16;
    params.P = p;
    params.id0 = "0123456789abcdef";
    params.O = ComputeOwnerEntry("own", "", 3, 16);
    FingerprintFields f;
    f.O = params.O;
    f.key = ComputeFileKey(params, "");
    f.U = ComputeUserEntry(f.key, params.id0, 3);
    f.keyBits = 128;
    f.P = p;
    f.version = 2;
    f.revision = 3;
    f.idText = "[<30313233343536373839616263646566> <30313233343536373839616263646566>]";
    EXPECT_TRUE(security.ApplyFingerprint(EncodeFingerprint(f, cipherKey), cipherKey));
    return doc.WriteToString();
  };
  // Opens a source with the empty user password, removes its encryption, encrypts it again with
  // the given rights, and returns the /P that is written.
  auto reencrypted = [&](const std::string& source, PermissionBits rights) {
    TPDFDocument doc;
    auto& security = TPDFStandardSecurity::Install(doc);
    EXPECT_TRUE(doc.LoadFromMemory(source));
    EXPECT_EQ(doc.GetInfoEntry("Title"), kTitle);  // the empty user password opened it
    EXPECT_TRUE(security.RemoveEncryption());
    EXPECT_TRUE(security.ApplyEncryption("o", "u", rights, EncryptionCipher::Rc4Bits128));
    return WrittenP(doc.WriteToString());
  };
  // 61632 is -3904 & 0xFFFF, the 16-bit form of no rights. Re-encryption keeps that form, so all
  // rights give 65532 (-4 & 0xFFFF) rather than -4.
  const std::string shortForm = sourceWithP(61632);
  EXPECT_EQ(reencrypted(shortForm, {0, 0}), 61632);
  EXPECT_EQ(reencrypted(shortForm, {15, 15}), 65532);
  const std::string longForm = sourceWithP(-3904);
  EXPECT_EQ(reencrypted(longForm, {15, 15}), -4);
  // From the usual form, rights {1, 0} give the no-rights value -3904 with bit value 4 added.
  EXPECT_EQ(reencrypted(longForm, {1, 0}), -3904 | 4);
}

// A fingerprint taken once the user password opens a source encrypts a plain target the same way.
// The target, after being written and reloaded, has the source's key length and opens with the
// source's owner password.
TEST(SecurityHandler, FingerprintEncryptsAnotherDocumentTheSameWay) {
  const std::string plain = PlainDocument();
  for (EncryptionCipher cipher : {EncryptionCipher::Rc4Bits128, EncryptionCipher::Aes128, EncryptionCipher::Aes256}) {
    SCOPED_TRACE(int(cipher));
    TPDFDocument source;
    auto& sourceSecurity = TPDFStandardSecurity::Install(source);
    ASSERT_TRUE(source.LoadFromMemory(Encrypted(plain, "own", "usr", {1, 0}, cipher)));
    EXPECT_EQ(sourceSecurity.Fingerprint("k"), "");  // no password: no key to describe
    ASSERT_EQ(sourceSecurity.SetPassword("usr"), 1);
    std::string fingerprint = sourceSecurity.Fingerprint("k");
    ASSERT_FALSE(fingerprint.empty());

    TPDFDocument target;
    auto& targetSecurity = TPDFStandardSecurity::Install(target);
    ASSERT_TRUE(target.LoadFromMemory(plain));
    // With a wrong cipher key ApplyFingerprint fails, and the right key still succeeds afterwards.
    EXPECT_FALSE(targetSecurity.ApplyFingerprint(fingerprint, "wrong key"));
    ASSERT_TRUE(targetSecurity.ApplyFingerprint(fingerprint, "k"));
    TPDFDocument back;
    auto& backSecurity = TPDFStandardSecurity::Install(back);
    ASSERT_TRUE(back.LoadFromMemory(target.WriteToString()));
    EXPECT_EQ(backSecurity.KeyBits(), cipher == EncryptionCipher::Aes256 ? 256 : 128);
    EXPECT_EQ(backSecurity.SetPassword("own"), 2);
    EXPECT_EQ(back.GetInfoEntry("Title"), kTitle);
  }
}

// Unknown revisions and handlers other than /Standard are reported and left as they are.
TEST(SecurityHandler, UnsupportedEncryptionIsLeftUntouched) {
  // Cases: /Standard at revision 7, /Standard at revision 5 with V 4, and a filter the handler
  // does not know. Each is a bare Encrypt dictionary with a 48-byte O.
  const struct {
    const char* filter;
    int v, r;
  } cases[] = {{"Standard", 5, 7}, {"Standard", 4, 5}, {"OtherVendorSecurity", 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter + std::to_string(c.r));
    TPDFDocument source;
    ASSERT_TRUE(source.LoadFromMemory(PlainDocument()));
    TPDFDictionary* encrypt = source.Pool().NewDictionary();
    encrypt->SetValue("Filter", source.Pool().NewName(c.filter));
    encrypt->SetValue("V", source.Pool().NewNumeric(c.v));
    encrypt->SetValue("R", source.Pool().NewNumeric(c.r));
    encrypt->SetValue("O", source.Pool().NewString(std::string(48, 'o')));
    source.Trailer()->SetValue("Encrypt", source.NewReference(encrypt));
    const std::string file = source.WriteToString();

    TPDFDocument doc;
    auto& security = TPDFStandardSecurity::Install(doc);
    ASSERT_TRUE(doc.LoadFromMemory(file));
    // Mode 2 marks encryption the handler cannot work with: SetPassword gives 4, and both removal
    // and new encryption are refused.
    EXPECT_EQ(security.EncryptionMode(), 2);
    EXPECT_EQ(security.SetPassword(""), 4);
    EXPECT_FALSE(security.RemoveEncryption());
    EXPECT_FALSE(security.ApplyEncryption("o", "u", {15, 15}, EncryptionCipher::Rc4Bits128));
    EXPECT_EQ(doc.GetInfoEntry("Title"), "");
    // Once every object is loaded, writing gives back the source bytes exactly, so nothing was
    // deciphered or changed.
    doc.LoadAllObjects();
    EXPECT_EQ(doc.WriteToString(), file);
  }
}
