// The real steps on a printed PDF: sheets only in the batch order, an encryption that opens
// with the empty password removed before the steps and, with security off, gone from the output.
#include "postprocess/pipeline_steps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pdf/content/engine.h"
#include "pdf/core/document.h"
#include "postprocess/security.h"
#include "settings/app_settings.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::postprocess {
namespace {

using veltrane::testing::MakePDF;
using veltrane::testing::TempFolder;

// Five A4 pages, each with a line of its own.
std::string FiveA4Pages() {
  // The references assume the bodies become objects 1, 2, 3 and so on in list order: catalog 1,
  // page tree 2, then each page followed by its content stream.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R 11 0 R] /Count 5 >>"};
  for (int i = 0; i < 5; ++i) {
    // For i = 2 the page is object 7 and its content stream is object 8, with a line starting at x
    // = 20.
    const int page = 3 + 2 * i;
    const std::string content = std::to_string(10 * i) + " 0 m 100 100 l S";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                     std::to_string(page + 1) + " 0 R >>");
    // /Length must equal the byte count of the content, or the stream is read wrongly.
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                     "\nendstream");
  }
  return MakePDF(bodies);
}

// The printed file encrypted; without an open password it opens with the empty one.
void WriteEncrypted(const std::string& plain, const std::string& path, const std::string& open_password = "") {
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromFile(plain), 1);
  TPDFSecurity security;
  security.SecurityOn = true;
  security.PermissionsOn = true;
  security.PermissionsPassword = "boss";
  // Without an open password the file opens with the empty one; the permissions password "boss" is
  // always set, so the file is always encrypted.
  security.OpenPasswordOn = !open_password.empty();
  security.OpenPassword = open_password;
  ASSERT_TRUE(security.Apply(engine));
  ASSERT_EQ(engine.SaveToFile(path), 1);
}

TEST(EngineSteps, SheetsOnlyInTheBatchOrderAndTheEmptyPasswordEncryptionIsRemoved) {
  TempFolder folder;
  const std::string plain = folder.File("plain.pdf");
  std::ofstream(plain, std::ios::binary) << FiveA4Pages();

  settings::TAPPSettings app;
  // Four pages per sheet: in batch order the five A4 pages become two sheets of 1190 by 1684 (2 x
  // 595 by 2 x 842), while in command-line order the five pages stay as printed.
  app.PLayoutPageNum = 4;
  TPDFSecurity security_off;
  PipelineSources sources;
  sources.app = &app;
  sources.security = &security_off;

  const struct {
    PipelineOrder order;
    int pages;
    double width, height;
  } cases[] = {
      {PipelineOrder::Batch, 2, 1190, 1684},
      {PipelineOrder::CommandLine, 5, 595, 842},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order == PipelineOrder::Batch ? "batch" : "command line");
    const std::string printed = folder.File("printed.pdf");
    // The pipeline saves over the printed file, so each case writes a fresh encrypted copy first.
    WriteEncrypted(plain, printed);
    EngineSteps steps(sources);
    ASSERT_EQ(RunPipeline(c.order, printed, steps, [](const std::string&) {}), PipelineResult::Saved);

    pdf::TPDFDocument saved;
    ASSERT_TRUE(saved.LoadFromFile(printed));
    // With security off, the saved trailer must carry no /Encrypt entry.
    EXPECT_EQ(saved.Trailer()->GetValue("Encrypt", true), nullptr);
    pdf::TPDFEngine engine;
    ASSERT_EQ(engine.LoadFromFile(printed), 1);
    ASSERT_EQ(engine.PageCount(), c.pages);
    engine.SelectPage(1);
    EXPECT_NEAR(engine.PageWidth(), c.width, 0.5);
    EXPECT_NEAR(engine.PageHeight(), c.height, 0.5);
  }
}

// A file that needs an open password cannot be opened, so the pipeline reports NotOpened with
// kPasswordNotGiven and the bytes on disk stay unchanged.
TEST(EngineSteps, AFileThatNeedsAPasswordIsLeftAsPrinted) {
  TempFolder folder;
  const std::string plain = folder.File("plain.pdf");
  std::ofstream(plain, std::ios::binary) << FiveA4Pages();
  const std::string printed = folder.File("printed.pdf");
  WriteEncrypted(plain, printed, "secret");
  std::ifstream in(printed, std::ios::binary);
  // The bytes are read before the run for an exact comparison afterwards.
  const std::string before((std::istreambuf_iterator<char>(in)), {});

  TPDFSecurity security_off;
  PipelineSources sources;
  sources.security = &security_off;
  EngineSteps steps(sources);
  EXPECT_EQ(RunPipeline(PipelineOrder::Batch, printed, steps, [](const std::string&) {}),
            PipelineResult::NotOpened);
  EXPECT_EQ(steps.OpenError(), pdf::TPDFDocument::kPasswordNotGiven);
  std::ifstream again(printed, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

TEST(EngineSteps, AFileThatCannotBeReadSaysWhy) {
  TempFolder folder;
  const std::string printed = folder.File("printed.pdf");
  // A PDF header with no objects after it; the open fails before the pipeline uses any settings,
  // and the error text says why.
  std::ofstream(printed, std::ios::binary) << "%PDF-1.4\ncut short by the printer";
  PipelineSources sources;
  EngineSteps steps(sources);
  EXPECT_EQ(RunPipeline(PipelineOrder::Batch, printed, steps, [](const std::string&) {}),
            PipelineResult::NotOpened);
  EXPECT_NE(steps.OpenError().find("no objects found"), std::string::npos) << steps.OpenError();
}

}  // namespace
}  // namespace veltrane::postprocess
