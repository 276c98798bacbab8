// The word processor's profile settings this program needs, in new profiles and in profiles made
// by an earlier version of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/office_instance.h"
#include "tests/convert/file_bytes.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::convert {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Put;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string Setting(const std::string& path, const std::string& name, const std::string& value) {
  return "<item oor:path=\"" + path + "\"><prop oor:name=\"" + name + "\" oor:op=\"fuse\"><value>" + value +
         "</value></prop></item>";
}

// The temporary home stands for the profile folder.
class OfficeProfileTest : public veltrane::testing::TempHome {
 protected:
  fs::path settings() const { return home_ / "user" / "registrymodifications.xcu"; }
};

TEST_F(OfficeProfileTest, ANewProfileGetsEverySetting) {
  SeedOfficeProfile(home_);
  const std::string xml = Bytes(settings());
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  for (const char* name : {"ooSetupLastVersion", "DisableMacrosExecution", "IsSpellAuto", "CollectWords"})
    EXPECT_EQ(Count(xml, std::string("oor:name=\"") + name + "\""), 1u) << name;
  EXPECT_NE(xml.find(Setting("/org.openoffice.Office.Writer/AutoFunction/Completion", "CollectWords", "false")),
            std::string::npos);
  EXPECT_EQ(Count(xml, "</oor:items>"), 1u);
}

// A profile the word processor has rewritten (its own items around ours, a value a user changed)
// gets only what it lacks, once.
TEST_F(OfficeProfileTest, AnOlderProfileGetsOnlyTheMissingSettings) {
  fs::create_directories(settings().parent_path());
  const std::string spelling = Setting("/org.openoffice.Office.Linguistic/SpellChecking", "IsSpellAuto", "true");
  const std::string own = Setting("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
  Put(settings(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n" +
          own + "\n" + spelling + "\n</oor:items>\n");
  SeedOfficeProfile(home_);
  const std::string xml = Bytes(settings());
  EXPECT_NE(xml.find(own), std::string::npos);
  EXPECT_NE(xml.find(spelling), std::string::npos);
  EXPECT_EQ(Count(xml, "oor:name=\"IsSpellAuto\""), 1u);
  EXPECT_EQ(Count(xml, "oor:name=\"CollectWords\""), 1u);
  EXPECT_LT(xml.find("CollectWords"), xml.find("</oor:items>"));

  SeedOfficeProfile(home_);
  EXPECT_EQ(Bytes(settings()), xml);
}

}  // namespace
}  // namespace veltrane::convert
