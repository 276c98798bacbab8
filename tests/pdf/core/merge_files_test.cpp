/*
 * Tests merging PDF files end to end: sources are generated into a fresh temporary folder with
 * WritePdf, merged with MergePdfFiles, MergeFileList or MergeFiles, and the result is reloaded
 * through TMergeSource or TPDFDocument to check pages, object numbers, trailer, form fields and
 * page labels. The tests take 3 + 2n as the highest object number of a generated n-page source,
 * and shift each later source's objects up by the highest numbers of all the sources before it.
 * Failures must report a code and a reason and leave any existing output file as it was.
 */
#include "pdf/core/merge_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/core/merge_source.h"
#include "pdf/core/page_labels.h"
#include "merge_test_pdfs.h"

namespace veltrane::pdf {
namespace {

namespace fs = std::filesystem;
using testing::TestPdf;
using testing::WritePdf;

class MergeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vel-mergefiles-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so dir_ takes the unique name it made for this test.
    dir_ = mkdtemp(pattern.data());
  }
  // Removes the folder together with every file the test left in it.
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a generated source under the test folder and returns its path for the merge calls.
  std::string Make(const std::string& name, const TestPdf& spec) {
    const std::string path = (dir_ / name).string();
    WritePdf(path, spec);
    return path;
  }
  // Only builds a path; nothing is created.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Page content texts of a merged file, in page order (walking the tree).
  static std::vector<std::string> PageTexts(TMergeSource& doc) {
    std::vector<std::string> texts;
    // Depth-first walk from the page tree root. Kids are pushed last to first so the first kid is
    // popped next, which gives page order.
    std::vector<int> stack{doc.root_number()};
    while (!stack.empty()) {
      const int number = stack.back();
      stack.pop_back();
      // Any node whose Type is not Pages counts as a page, and each Kids entry is taken to be an
      // indirect reference.
      TPDFDictionary* node = doc.Get(number)->AsDictionary();
      if (node->TypeName() == "Pages") {
        TPDFArray* kids = node->GetArray("Kids");
        for (int i = kids->Count() - 1; i >= 0; --i) stack.push_back(kids->Get(i)->AsIndRef()->RefNumber);
        continue;
      }
      TPDFObject* contents = node->GetValue("Contents", true);
      // A page without a content stream shows as ?, so the count still lines up.
      texts.push_back(contents && contents->AsStream() ? contents->AsStream()->Data : "?");
    }
    return texts;
  }

  fs::path dir_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(MergeFilesTest, PagesInOrderAndSecondSourceShiftedAboveTheFirst) {
  const auto a = Make("a.pdf", {{"A1", "A2", "A3"}});
  const auto b = Make("b.pdf", {{"B1", "B2"}, {}, true, false, true});
  const auto c = Make("c.pdf", {{"C1"}});
  const MergeResult result = MergePdfFiles({a, b, c}, Path("out.pdf"));
  EXPECT_EQ(result.merged, 3);
  EXPECT_EQ(result.last_error, kMergeOk);

  TMergeSource out;
  ASSERT_TRUE(out.Load(Path("out.pdf"))) << out.Error();
  EXPECT_FALSE(out.document().Repaired());
  EXPECT_EQ(out.PageCount(), 6);
  // Each source's highest number is 3 plus 2 per page, giving 9, 7 and 5, so the merged highest is
  // 21 and /Size is 22.
  const int a_highest = 3 + 2 * 3, b_highest = 3 + 2 * 2, c_highest = 3 + 2;
  EXPECT_EQ(out.HighestNumber(), a_highest + b_highest + c_highest);
  EXPECT_EQ(out.trailer()->GetInteger("Size", 0), a_highest + b_highest + c_highest + 1);
  // The merged page tree root keeps A's number 2, since only later sources are shifted.
  EXPECT_EQ(out.root_number(), 2);

  auto texts = PageTexts(out);
  ASSERT_EQ(texts.size(), 6u);
  const char* expected[] = {"A1", "A2", "A3", "B1", "B2", "C1"};
  // Each page's content must hold its source's marker; other bytes around it are allowed.
  for (int i = 0; i < 6; ++i) EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << i;

  // B's page root is B's object 2, now number 2 + A's highest, below A's root.
  TPDFDictionary* b_root = out.Get(2 + a_highest)->AsDictionary();
  ASSERT_NE(b_root, nullptr);
  EXPECT_EQ(b_root->GetValue("Parent")->ToPDF(), "2 0 R");
  // Its first page inherited the media box onto itself and points at B's font, shifted.
  TPDFDictionary* b_page = out.Get(4 + a_highest)->AsDictionary();
  EXPECT_EQ(b_page->GetValue("MediaBox")->ToPDF(), "[ 0 0 595 842 ]");
  EXPECT_EQ(b_page->GetValue("Parent")->ToPDF(), std::to_string(2 + a_highest) + " 0 R");
  EXPECT_EQ(b_page->GetValue("CropBox")->ToPDF(), "[ 0 0 595 842 ]");
}

TEST_F(MergeFilesTest, FormFieldsOfLaterSourcesJoinTheFirstForm) {
  const auto a = Make("a.pdf", {{"A1"}, {"name"}});
  const auto b = Make("b.pdf", {{"B1"}, {"name"}});
  ASSERT_EQ(MergePdfFiles({a, b}, Path("out.pdf")).merged, 2);
  TMergeSource out;
  ASSERT_TRUE(out.Load(Path("out.pdf"))) << out.Error();
  TPDFDictionary* form = out.catalog()->GetDictionary("AcroForm");
  ASSERT_NE(form, nullptr);
  // One page plus a form field give A a highest number of 7, so B's object 6 becomes 13.
  const int a_highest = 3 + 2 + 2;
  TPDFArray* fields = form->GetArray("Fields");
  ASSERT_EQ(fields->Count(), 2);
  EXPECT_EQ(fields->Get(1)->ToPDF(), std::to_string(6 + a_highest) + " 0 R");
  // Appended as they are, without renaming.
  EXPECT_EQ(out.Get(6 + a_highest)->AsDictionary()->GetText("T"), "name");
}

TEST_F(MergeFilesTest, TrailerIdAndTwoEqualElementsWhenTheSourceHasNone) {
  const auto a = Make("a.pdf", {{"A1"}, {}, false});
  const auto b = Make("b.pdf", {{"B1"}});
  ASSERT_EQ(MergePdfFiles({a, b}, Path("out.pdf")).merged, 2);
  TMergeSource out;
  ASSERT_TRUE(out.Load(Path("out.pdf"))) << out.Error();
  TPDFArray* id = out.trailer()->GetArray("ID");
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(id->Count(), 2);
  // With no ID in the first source, both ID elements are the same string.
  EXPECT_EQ(id->Get(0)->ToPDF(), id->Get(1)->ToPDF());
  // The output is one whole file, with no Prev link to an earlier cross-reference section.
  EXPECT_EQ(out.trailer()->GetValue("Prev"), nullptr);
}

TEST_F(MergeFilesTest, FailuresKeepTheResultCodesAndNeverTouchTheOutput) {
  const auto a = Make("a.pdf", {{"A1"}});
  const auto b = Make("b.pdf", {{"B1"}});
  const auto locked = Make("locked.pdf", {{"L1"}, {}, true, true});
  const auto broken = Path("broken.pdf");
  std::ofstream(broken) << "%PDF-1.4\nnot really\n";
  const auto no_header = Path("text.pdf");
  std::ofstream(no_header) << "hello\n";
  const auto out = Path("out.pdf");
  struct Case {
    std::vector<std::string> files;
    int merged, error;
    std::string reason;  // the file that stopped the merge, and why
  };
  // merged counts the sources taken before the stop, but a run of fewer than two readable files
  // counts as 0. reason is compared as a prefix, so an empty one matches anything.
  const Case cases[] = {
      {{a}, 0, kMergeOk, ""},
      {{a, Path("missing.pdf")}, 0, kMergeCannotOpenSource, Path("missing.pdf") + ": cannot be opened"},
      {{a, locked}, 0, kMergeEncryptedSource, locked + ": encrypted"},
      {{broken, a}, 0, kMergeUnreadableSource, broken + ": no startxref offset found; no objects found"},
      {{a, no_header}, 0, kMergeUnreadableSource, no_header + ": not a PDF file"},
      {{a, b, locked}, 2, kMergeEncryptedSource, locked + ": encrypted"},
      {{a, b, a, broken}, 3, kMergeUnreadableSource, broken + ": "},
      {{a, b, Path("missing.pdf")}, 2, kMergeCannotOpenSource, Path("missing.pdf") + ": "},
      {{a, dir_.string()}, 0, kMergeCannotOpenSource, dir_.string() + ": is a folder"},
  };
  for (const auto& c : cases) {
    // The output is reset each round so that any write by a failing or one-file merge would show.
    std::ofstream(out, std::ios::trunc) << "previous good file";
    const MergeResult r = MergePdfFiles(c.files, out);
    EXPECT_EQ(r.merged, c.merged) << c.files.size() << " " << c.files.back();
    EXPECT_EQ(r.last_error, c.error) << c.files.back();
    EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
    EXPECT_EQ(ReadAll(out), "previous good file") << c.files.back();
  }
  // Nothing but our own files is left in the folder (no scratch files).
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // A name starting with a dot is taken as a leftover scratch file.
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

TEST_F(MergeFilesTest, EachPartKeepsItsPageLabels) {
  // Generates the source, writes the given label ranges into it and saves over the same path, so
  // the merge reads the labelled file.
  const auto labelled = [&](const std::string& name, const TestPdf& spec, const std::vector<PageLabelRange>& ranges) {
    TPDFDocument doc;
    EXPECT_TRUE(doc.LoadFromFile(Make(name, spec)));
    WritePageLabels(doc, ranges);
    EXPECT_TRUE(doc.SaveToFile(Path(name)));
    return Path(name);
  };
  const auto a = labelled("a.pdf", {{"A1", "A2", "A3"}}, {{0, 'r', "", 1}, {2, 'D', "", 1}});
  const auto b = Make("b.pdf", {{"B1", "B2"}});
  const auto c = labelled("c.pdf", {{"C1"}}, {{0, 'A', "X-", 1}});
  ASSERT_EQ(MergePdfFiles({a, b, c}, Path("out.pdf")).merged, 3);
  TPDFDocument out;
  ASSERT_TRUE(out.LoadFromFile(Path("out.pdf"))) << out.LastErrorText();
  // A's ranges stay as they were. Unlabelled B gets a decimal range from 1 at its first page index
  // 3, and C's range moves from index 0 to 5, after A's three and B's two pages.
  const std::vector<PageLabelRange> expected = {{0, 'r', "", 1}, {2, 'D', "", 1}, {3, 'D', "", 1}, {5, 'A', "X-", 1}};
  EXPECT_EQ(ReadPageLabels(out), expected);
  // A merge of unlabelled files stays unlabelled.
  ASSERT_EQ(MergePdfFiles({b, b}, Path("plain.pdf")).merged, 2);
  TPDFDocument plain;
  ASSERT_TRUE(plain.LoadFromFile(Path("plain.pdf")));
  // No PageLabels entry is added when no source has labels.
  EXPECT_EQ(plain.Catalog()->GetValue("PageLabels"), nullptr);
}

TEST_F(MergeFilesTest, CompactMergePacksObjectStreamsAndKeepsEveryPage) {
  const auto a = Make("a.pdf", {{"A1", "A2"}, {"name"}});
  const auto b = Make("b.pdf", {{"B1"}});
  ASSERT_EQ(MergePdfFiles({a, b}, Path("plain.pdf")).merged, 2);
  // The fourth argument asks for compact output; the same two sources saved plainly give the size
  // to beat.
  const MergeResult result = MergePdfFiles({a, b}, Path("out.pdf"), {}, true);
  ASSERT_EQ(result.merged, 2) << result.reason;
  const std::string bytes = ReadAll(Path("out.pdf"));
  EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
  EXPECT_NE(bytes.find("/XRef"), std::string::npos);
  EXPECT_LT(bytes.size(), ReadAll(Path("plain.pdf")).size());
  TMergeSource out;
  ASSERT_TRUE(out.Load(Path("out.pdf"))) << out.Error();
  auto texts = PageTexts(out);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[2].find("B1"), std::string::npos);
  // Only A carries a form field, so the joined form has one.
  EXPECT_EQ(out.catalog()->GetDictionary("AcroForm")->GetArray("Fields")->Count(), 1);
  // No scratch file of either pass is left: the two sources and the two results.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(MergeFilesTest, FileListNeedsAWritableTempFolder) {
  const auto a = Make("a.pdf", {{"A1"}});
  const auto b = Make("b.pdf", {{"B1"}});
  // With a temp folder that does not exist, nothing is merged and no output is created.
  EXPECT_EQ(MergeFileList({a, b}, Path("out.pdf"), "/nonexistent/temp").merged, 0);
  EXPECT_FALSE(fs::exists(Path("out.pdf")));
  EXPECT_EQ(MergeFileList({a, b}, Path("out.pdf"), dir_.string()).merged, 2);
  int error = 0;
  // The two-file form returns its error through the pointer and, on success, returns 1 rather than
  // the source count.
  EXPECT_EQ(MergeFiles(a, Path("missing.pdf"), Path("two.pdf"), &error), 0);
  EXPECT_EQ(error, kMergeCannotOpenSource);
  EXPECT_EQ(MergeFiles(a, b, Path("two.pdf"), &error), 1);
}

}  // namespace
}  // namespace veltrane::pdf
