/*
 * Tests the document-properties step and its registry group. The first test fills two entries in a
 * fresh engine, applies options, and checks the values read back from the engine and the bytes
 * stored in the saved file. The second test saves a property set to a registry kept under a
 * temporary home, checks which values were stored, and loads the set back.
 */
#include "postprocess/properties.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/content/engine.h"
#include "platform/registry.h"
#include "tests/support/saved_pdf.h"
#include "veltrane_version.h"

namespace veltrane::postprocess {
namespace {

TEST(Properties, PropertiesStepWritesEntriesAsPDFDocEncodingOrUnicode) {
  testing::TempFolder folder;
  pdf::TPDFEngine engine;
  // Two entries are filled before the step, so the test can see the step leave both empty.
  engine.SetInformation(1, "Old author");
  engine.SetInformation(4, "old keywords");
  TPDFProperties options;
  options.Title = "\xC3\x9C" "bersicht \xE2\x80\x93 2024";  // UTF-8
  options.Subject = "\xCE\xA3\xCF\x8D\xCE\xBD\xCE\xBF\xCF\x88\xCE\xB7";
  options.Author = "";  // clears the entry
  ApplyDocumentProperties(engine, options);

  TPDFProperties read;
  read.ReadInformation(engine);
  EXPECT_EQ(read.Title, options.Title);
  EXPECT_EQ(read.Subject, options.Subject);
  EXPECT_EQ(read.Author, "");
  EXPECT_EQ(read.Keywords, "");
  EXPECT_EQ(read.Creator, "Veltrane");
  EXPECT_EQ(read.Producer, std::string("Veltrane ") + VELTRANE_VERSION + " ((https://veltrane.example)");

  // Saving and reloading shows what actually reaches the file, beyond what the engine reports.
  testing::Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  pdf::TPDFDictionary* info = saved.doc().InfoDict();
  // An empty option removes the key altogether rather than storing an empty string.
  EXPECT_EQ(info->IndexOf("Author"), -1);
  // Text that PDFDocEncoding holds is stored in it; Greek needs UTF-16.
  EXPECT_EQ(info->GetText("Title"), "\xDC" "bersicht \x85 2024");
  EXPECT_EQ(info->GetText("Subject").substr(0, 4), std::string("\xFE\xFF\x03\xA3", 4));
}

TEST(Properties, RegistryGroupRoundTrip) {
  testing::TempFolder home;
  // Points the registry at the temporary folder, so the round trip does not touch the user's real
  // settings.
  setenv("VELTRANE_HOME", home.File("").c_str(), 1);
  TPDFProperties stored;
  stored.Title = "Quarterly";
  stored.Subject = "Numbers";
  stored.Author = "Ana";
  stored.Keywords = "q3, sales";
  stored.Creator = "not stored";
  ASSERT_TRUE(stored.SaveToRegistry());
  platform::Registry reg(platform::Hive::CurrentUser);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\tarnwick3d\\Quillet\\Properties"));
  EXPECT_EQ(reg.ReadString("Keywords").value_or(""), "q3, sales");
  // Creator is not part of the stored group: it is absent from the key, and a loaded set leaves it
  // empty.
  EXPECT_FALSE(reg.ValueExists("Creator"));
  TPDFProperties loaded;
  ASSERT_TRUE(loaded.LoadFromRegistry());
  EXPECT_EQ(loaded.Title, "Quarterly");
  EXPECT_EQ(loaded.Author, "Ana");
  EXPECT_EQ(loaded.Creator, "");
  unsetenv("VELTRANE_HOME");
}

}  // namespace
}  // namespace veltrane::postprocess
