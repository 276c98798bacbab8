// Saving to a file: through a scratch file beside the target that the program's hooks see made
// and let go, renamed over the target only when the whole document was written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "pdf/core/document.h"
#include "pdf/core/scratch_file.h"
#include "pdf_builder.h"

using namespace veltrane::pdf;
using namespace veltrane::pdf::testing;
namespace fs = std::filesystem;

namespace {

std::multiset<std::string> created, released;

int RecordingCreate(char* pattern) {
  const int fd = mkostemp(pattern, 0);
  if (fd >= 0) created.insert(pattern);
  return fd;
}
void RecordingRelease(const char* path) { released.insert(path); }

class DocumentSaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    created.clear();
    released.clear();
    SetScratchFileHooks({RecordingCreate, RecordingRelease});
  }
  void TearDown() override {
    SetScratchFileHooks({});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(DocumentSaveFile, ScratchFileIsMadeAndLetGoThroughTheHooks) {
  const fs::path out = dir_ / "out.pdf";
  std::ofstream(out) << "old";
  chmod(out.c_str(), 0600);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromMemory(ClassicPdf(ThreePages(), "/Root 1 0 R")));
  ASSERT_TRUE(doc.SaveToFile(out.string())) << doc.LastErrorText();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(fs::path(*created.begin()).parent_path(), dir_);
  EXPECT_EQ(released, created);
  EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});
  std::ifstream in(out, std::ios::binary);
  std::ostringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), doc.WriteToString());
  // The mode of a newly created file, as a save has always given, even over a private one.
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, NewFileMode());

  // A document that cannot be written whole leaves the old file and no scratch file.
  auto objects = ThreePages();
  objects[7] = std::string(300, '[') + std::string(300, ']');
  TPDFDocument deep;
  ASSERT_TRUE(deep.LoadFromMemory(ClassicPdf(objects, "/Root 1 0 R")));
  deep.LoadAllObjects();
  created.clear();
  released.clear();
  EXPECT_FALSE(deep.SaveToFile(out.string()));
  EXPECT_EQ(deep.LastErrorText(), "object 7 is nested deeper than 256 levels");
  EXPECT_EQ(created.size(), 1u);
  EXPECT_EQ(released, created);
  EXPECT_EQ(Names(), std::set<std::string>{"out.pdf"});

  EXPECT_FALSE(doc.SaveToFile((dir_ / "absent" / "out.pdf").string()));
  EXPECT_EQ(doc.LastErrorText().rfind("cannot create " + (dir_ / "absent" / "out.pdf").string() + ": ", 0), 0u)
      << doc.LastErrorText();
}

}  // namespace
