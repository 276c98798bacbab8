/*
 * Tests the pieces a merge writes through: named file lists, scratch files made in a folder or
 * beside a target and then either committed over it or removed, the writable-folder probe, and the
 * writer that lays out objects with a classic cross-reference table and trailer. Temporary folders
 * come from mkdtemp and are removed with all their contents when a TempDir goes out of scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/core/merge_file_list.h"
#include "pdf/core/scratch_file.h"
#include "pdf/core/smart_pdf_writer.h"

namespace veltrane::pdf {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vel-merge-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Add returns 1 per accepted path and keeps order within a name. Clear returns 1 only for an
// existing list and leaves other names alone.
TEST(MergeFileLists, AddClearFind) {
  MergeFileLists lists;
  EXPECT_EQ(lists.Add("run", "a.pdf"), 1);
  EXPECT_EQ(lists.Add("run", "b.pdf"), 1);
  EXPECT_EQ(lists.Add("other", "c.pdf"), 1);
  ASSERT_NE(lists.Find("run"), nullptr);
  EXPECT_EQ(*lists.Find("run"), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_EQ(lists.Clear("run"), 1);
  EXPECT_EQ(lists.Find("run"), nullptr);
  EXPECT_EQ(lists.Clear("run"), 0);
  EXPECT_NE(lists.Find("other"), nullptr);
}

TEST(ScratchFile, UniquePrivateNamesRemovedUnlessCommitted) {
  TempDir dir;
  std::string kept;
  {
    auto a = ScratchFile::Create(dir.path().string(), "VEREMerge.");
    auto b = ScratchFile::Create(dir.path().string(), "VEREMerge.");
    ASSERT_TRUE(a && b);
    // Both files share the prefix yet get distinct names, and each is readable and writable by its
    // owner only.
    EXPECT_NE(a->path(), b->path());
    struct stat st {};
    ASSERT_EQ(stat(a->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    kept = a->path();
  }
  // Leaving the scope without a commit deletes the file.
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ScratchFile, CommitReplacesTargetAtOnceAndAbandonLeavesItAlone) {
  TempDir dir;
  const fs::path target = dir.path() / "out.pdf";
  std::ofstream(target) << "good old file";
  {
    auto abandoned = ScratchFile::Beside(target.string());
    ASSERT_TRUE(abandoned);
    std::fputs("half written", abandoned->stream());
  }
  // Destroying an uncommitted scratch file beside the target leaves the target untouched.
  EXPECT_EQ(ReadAll(target), "good old file");
  auto file = ScratchFile::Beside(target.string());
  ASSERT_TRUE(file);
  std::fputs("new file", file->stream());
  // CommitAs puts the scratch file in the target's place. Afterwards the folder holds only the
  // target, so no scratch name remains.
  ASSERT_TRUE(file->CommitAs(target.string()));
  EXPECT_EQ(ReadAll(target), "new file");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ScratchFile, UnwritableFolderIsReported) {
  EXPECT_FALSE(FolderIsWritable("/nonexistent-folder/for/sure"));
  TempDir dir;
  EXPECT_TRUE(FolderIsWritable(dir.path().string()));
  // The probe leaves nothing behind in the folder it checked.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SmartPDFWriter, ObjectsAndCrossReferenceTable) {
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream fills buffer and size only when flushed or closed, so fclose must come before
  // reading them, and free then releases the buffer.
  std::FILE* mem = open_memstream(&buffer, &size);
  TSmartPDFWriter writer(mem);
  writer.WriteHeader();
  writer.WriteObject(1, 0, "<< /Type /Catalog >>\n");
  writer.WriteObject(2, 3, "null");
  writer.WriteTrailer("<< /Size 3 >>\n");
  std::fclose(mem);
  const std::string out(buffer, size);
  free(buffer);
  const std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  const std::string obj1 = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const std::string obj2 = "2 3 obj\nnull\nendobj\n";
  // Offsets count from the start of the file: object 1 sits right after the two header lines,
  // object 2 after object 1, and the xref keyword after both.
  const size_t xref = header.size() + obj1.size() + obj2.size();
  char entries[64];
  // Each entry is a 10-digit offset, a 5-digit generation and n, with a space before the newline;
  // object 2 keeps its generation 3.
  std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 00003 n \n", header.size(),
                header.size() + obj1.size());
  // Entry 0 is written as the free head with generation 65535.
  EXPECT_EQ(out, header + obj1 + obj2 + "xref\n0 3\n0000000000 65535 f \n" + entries +
                     "trailer\n<< /Size 3 >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
}

TEST(SmartPDFWriter, SubsectionPerRunOfNumbers) {
  // Numbers 1 and 2 join entry 0 in one subsection of 3. The gap at 3 and 4 starts a new
  // subsection of 1 for number 5.
  EXPECT_EQ(CrossReferenceTable({1, 2, 5}, {0, 0, 0}, {10, 20, 30}),
            "xref\n0 3\n0000000000 65535 f \n0000000010 00000 n \n0000000020 00000 n \n"
            "5 1\n0000000030 00000 n \n");
}

}  // namespace
}  // namespace veltrane::pdf
