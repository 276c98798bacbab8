// The pipeline's watermark step: the checked list on the pages the program-wide selection allows,
// in both orders, failures logged and the rest still applied.
#include <gtest/gtest.h>

#include <fstream>

#include "postprocess/pipeline_steps.h"
#include "settings/merge_setting.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::postprocess {
namespace {

using testing::CommandOutput;
using testing::ShellQuote;

// Three pages with no content that take a 595 x 842 media box from the page tree, so any text
// pdftotext finds comes from the watermark step.
std::string ThreePages() {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595 842] >>"};
  for (int i = 0; i < 3; ++i) bodies.push_back("<< /Type /Page /Parent 2 0 R >>");
  return testing::MakePDF(bodies);
}

TEST(WatermarkStep, AppliesTheCheckedListInBothOrdersAndLogsFailures) {
  // The test is skipped where the external tool is not installed.
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
  testing::TempFolder folder;
  PipelineSources sources;
  watermark::TWatermarkList& list = sources.watermarks;
  // %Filename% becomes the output's name without its extension: "report" for report.pdf.
  auto text = std::make_shared<watermark::TWaterMark>("Stamp", watermark::kTextKind);
  text->As<watermark::TextWatermark>()->Text = "STAMPED %Filename%";
  list.Add(text);
  list.Add(std::make_shared<watermark::TWaterMark>("Logo", watermark::kImageKind));  // no picture: fails
  settings::TMergeSetting merge;
  merge.AutoLoad = false;
  merge.ifWatermark = true;
  std::vector<std::string> log;
  sources.merge = &merge;
  sources.watermark_pages = {true, "2-3", false, true};  // page 2 only
  sources.log = [&log](const std::string& line) { log.push_back(line); };

  for (PipelineOrder order : {PipelineOrder::Batch, PipelineOrder::CommandLine}) {
    log.clear();
    const std::string pdf = folder.File("report.pdf");
    std::ofstream(pdf, std::ios::binary) << ThreePages();
    // Two runs on the same file, each with fresh EngineSteps; the checks below show the second run
    // adds no second stamp.
    for (int run = 0; run < 2; ++run) {
      EngineSteps steps(sources);
      // The driver's own log is dropped here; watermark failures arrive through sources.log
      // instead.
      ASSERT_EQ(RunPipeline(order, pdf, steps, [](const std::string&) {}), PipelineResult::Saved);
    }
    for (int page = 1; page <= 3; ++page) {
      const std::string text = CommandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                             " " + ShellQuote(pdf) + " -");
      // pdftotext ends each page with a form feed; the stamped page also has the text line and a
      // blank line.
      EXPECT_EQ(text, page == 2 ? "STAMPED report\n\n\f" : "\f") << page;  // once, after two runs
    }
    // The log is cleared for each order, so two lines means one failure per run.
    ASSERT_EQ(log.size(), 2u);  // the image entry without a picture, once a run
    for (const std::string& line : log)
      EXPECT_NE(line.find("Veltrane:-Watermark \"Logo\" not applied to " + pdf), std::string::npos) << line;
  }

  // With the program-wide watermark switch off, the step adds nothing, even though entries are
  // still checked.
  merge.ifWatermark = false;
  const std::string plain = folder.File("plain.pdf");
  std::ofstream(plain, std::ios::binary) << ThreePages();
  EngineSteps steps(sources);
  ASSERT_EQ(RunPipeline(PipelineOrder::Batch, plain, steps, [](const std::string&) {}), PipelineResult::Saved);
  // tr removes form feeds and newlines, so pages with no text compare equal to "".
  EXPECT_EQ(CommandOutput("pdftotext " + ShellQuote(plain) + " - | tr -d '\\f\\n'"), "");
}

TEST(WatermarkStep, DynamicEntryAddsItsFieldsAndScriptOnce) {
  testing::TempFolder folder;
  PipelineSources sources;
  sources.watermarks.Add(std::make_shared<watermark::TWaterMark>("Printed on", watermark::kLiveKind));
  settings::TMergeSetting merge;
  merge.AutoLoad = false;
  merge.ifWatermark = true;
  sources.merge = &merge;
  sources.watermark_pages = {true, "2-3", false, true};  // page 2 only
  const std::string pdf = folder.File("report.pdf");
  std::ofstream(pdf, std::ios::binary) << ThreePages();
  // Two runs again; after both, the field array still holds one entry.
  for (int run = 0; run < 2; ++run) {
    EngineSteps steps(sources);
    ASSERT_EQ(RunPipeline(PipelineOrder::Batch, pdf, steps, [](const std::string&) {}), PipelineResult::Saved);
  }
  pdf::TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(pdf));
  pdf::TPDFArray* fields = doc.Catalog()->GetDictionary("AcroForm")->GetArray("Fields");
  ASSERT_EQ(fields->Count(), 1);  // remembered after the first run
  // The field's name ends in "_2", the page it was placed on.
  EXPECT_TRUE(fields->GetResolved(0)->AsDictionary()->GetText("T").ends_with("_2"));
  // The open page set by the viewer step of the second run did not push the script out.
  pdf::TPDFEngine engine;
  ASSERT_EQ(engine.LoadFromFile(pdf), 1);
  const std::string js = engine.GetOpenActionJavaScript();
  // rfind at 0 is a starts-with check: the open-action script still begins with the loop over the
  // three pages after the second run's viewer step set an open page.
  EXPECT_EQ(js.rfind("for(i=1;i<=3;i++)", 0), 0u) << js;
}

}  // namespace
}  // namespace veltrane::postprocess
