// Compact saving: objects in object streams, a cross-reference stream, and what reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pdf/core/document.h"
#include "pdf/core/security_handler.h"

using namespace veltrane::pdf;

namespace {

// Three pages, a title, a plain content stream long enough to be deflated.
std::string PlainDocument() {
  TPDFDocument doc;
  doc.NewDocumentTemplate();
  doc.SetInfoEntry("Title", "Compact and plain");
  std::string content;
  for (int i = 0; i < 20; ++i) content += "BT /F1 12 Tf 72 " + std::to_string(700 - 20 * i) + " Td (Line " + std::to_string(i) + ") Tj ET\n";
  doc.PageTree().FindPage(1)->SetValue("Contents", doc.NewReference(doc.Pool().NewStream(content)));
  return doc.WriteToString();
}

std::string Compact(TPDFDocument& doc) {
  doc.Compact = true;
  return doc.WriteToString();
}

}  // namespace

TEST(CompactSave, PacksObjectsAndReadsBack) {
  const std::string plain = PlainDocument();
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(plain));
  const std::string compact = Compact(doc);
  ASSERT_FALSE(compact.empty());
  EXPECT_EQ(compact.rfind("%PDF-1.5\n", 0), 0u);
  EXPECT_NE(compact.find("/Type/ObjStm"), std::string::npos);
  EXPECT_NE(compact.find("/Type /XRef"), std::string::npos);
  EXPECT_EQ(compact.find("\nxref\n"), std::string::npos);
  EXPECT_EQ(compact.find("Line 3"), std::string::npos);  // the content stream was deflated
  EXPECT_LT(compact.size(), plain.size());

  TPDFDocument back;
  ASSERT_TRUE(back.LoadFromMemory(compact));
  EXPECT_TRUE(back.Warnings().empty());
  EXPECT_EQ(back.PageTree().PageCount(), 1);
  EXPECT_EQ(back.GetInfoEntry("Title"), "Compact and plain");
  TPDFObject* contents = back.PageTree().FindPage(1)->GetValue("Contents", true);
  ASSERT_TRUE(contents && contents->AsStream());
  EXPECT_NE(contents->AsStream()->Decoded().find("(Line 19) Tj"), std::string::npos);
  // The model is as it was: a second default save gives the same bytes as before.
  doc.Compact = false;
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromMemory(plain));
  again.LoadAllObjects();
  EXPECT_EQ(doc.WriteToString(), again.WriteToString());
}

TEST(CompactSave, EncryptedDocumentsOpenWithTheirPassword) {
  const std::string file = ::testing::TempDir() + "compact-encrypted.pdf";
  for (EncryptionCipher cipher : {EncryptionCipher::Rc4Bits40, EncryptionCipher::Rc4Bits128, EncryptionCipher::Aes128,
                                  EncryptionCipher::Aes256}) {
    SCOPED_TRACE(int(cipher));
    TPDFDocument doc;
    auto& security = TPDFStandardSecurity::Install(doc);
    ASSERT_TRUE(doc.LoadFromMemory(PlainDocument()));
    ASSERT_TRUE(security.ApplyEncryption("own", "usr", {15, 15}, cipher));
    const std::string compact = Compact(doc);
    EXPECT_EQ(compact.find("Compact and plain"), std::string::npos);
    // Renumbered objects may take the old number of the /Encrypt dictionary: the content stream
    // that did was written in the clear.
    EXPECT_EQ(compact.find("(Line 19) Tj"), std::string::npos);
    ASSERT_TRUE(doc.SaveToFile(file));

    for (const bool fromDisk : {false, true}) {
      SCOPED_TRACE(fromDisk ? "from disk" : "in memory");
      TPDFDocument back;
      auto& backSecurity = TPDFStandardSecurity::Install(back);
      ASSERT_TRUE(fromDisk ? back.LoadFromFile(file) : back.LoadFromMemory(compact));
      ASSERT_EQ(backSecurity.SetPassword("usr"), 1);
      TPDFObject* read = back.PageTree().FindPage(1)->GetValue("Contents", true);
      ASSERT_TRUE(read && read->AsStream());
      EXPECT_NE(read->AsStream()->Decoded().find("(Line 19) Tj"), std::string::npos);
      ASSERT_TRUE(backSecurity.RemoveEncryption());
      TPDFDocument plain;
      ASSERT_TRUE(plain.LoadFromMemory(back.WriteToString()));
      EXPECT_EQ(plain.GetInfoEntry("Title"), "Compact and plain");
      TPDFObject* contents = plain.PageTree().FindPage(1)->GetValue("Contents", true);
      ASSERT_TRUE(contents && contents->AsStream());
      EXPECT_NE(contents->AsStream()->Decoded().find("(Line 19) Tj"), std::string::npos);
    }
  }
  std::remove(file.c_str());
}

// Without the password, objects in enciphered object streams cannot be read: saving refuses
// rather than write them as null.
TEST(CompactSave, LockedObjectStreamsAreNotSavedWithoutThePassword) {
  TPDFDocument doc;
  auto& security = TPDFStandardSecurity::Install(doc);
  ASSERT_TRUE(doc.LoadFromMemory(PlainDocument()));
  ASSERT_TRUE(security.ApplyEncryption("own", "usr", {15, 15}, EncryptionCipher::Aes128));
  const std::string compact = Compact(doc);
  for (const bool compactAgain : {false, true}) {
    TPDFDocument locked;
    TPDFStandardSecurity::Install(locked);
    ASSERT_TRUE(locked.LoadFromMemory(compact));
    locked.Compact = compactAgain;
    EXPECT_EQ(locked.WriteToString(), "");
    EXPECT_EQ(locked.LastError(), TPDFErrorKind::Password);
  }
}
