/*
 * Applies the output settings to one finished PDF. It loads the settings on first use, turns the
 * conversion's outlines into heading records, builds the pipeline sources and steps, and runs the
 * pipeline with each log line sent to the diagnostic log. Whenever security is on and the file
 * ends up unprotected, that file is removed before the result or exception reaches the caller.
 */
#include "app/output_pipeline.h"

#include "platform/diagnostic_log.h"
#include "postprocess/pipeline_steps.h"

namespace veltrane::app {

postprocess::PipelineResult RunOutputPipeline(std::optional<OutputSettings>& output,
                                              settings::ApplicationSettings& settings,
                                              postprocess::PipelineOrder order, const std::filesystem::path& pdf,
                                              const convert::ConversionState* headings_of,
                                              std::string* open_error) {
  if (!output) {
    // Loaded into the caller's optional, so later documents in the same run reuse it without
    // reloading.
    output.emplace();
    output->Load();
  }
  std::vector<postprocess::HeadingRecord> headings;
  if (headings_of) {
    headings.reserve(headings_of->OutlineCount);
    // Outlines are read from index 1 through OutlineCount. Index 0 is never read.
    for (int i = 1; i <= headings_of->OutlineCount; ++i) {
      const auto& o = headings_of->Outlines[i];
      headings.push_back({o.Level, o.Text, o.Page});
    }
  }
  const auto sources = output->Sources(settings, std::move(headings));
  postprocess::EngineSteps steps(sources);
  // The printer's file at `pdf` is unprotected: where protection was asked for and could not be
  // applied, it must not stay there.
  const auto remove_unprotected = [&] {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing over the original failure.
    if (output->security.SecurityOn) std::filesystem::remove(pdf, ec);
  };
  postprocess::PipelineResult result;
  try {
    result = postprocess::RunPipeline(order, pdf, steps, [](const std::string& line) { platform::WriteDiagnosticLog(line); });
  } catch (const postprocess::SecurityError& e) {
    platform::WriteDiagnosticLog(std::string("Veltrane:-Security Faild :") + e.what());
    remove_unprotected();
    // Rethrown after removal so the caller still sees the SecurityError.
    throw;
  }
  // open_error is only filled for NotOpened. Other results leave it as it was.
  if (result == postprocess::PipelineResult::NotOpened && open_error) *open_error = steps.OpenError();
  if (result == postprocess::PipelineResult::SaveFailed || result == postprocess::PipelineResult::NotOpened)
    remove_unprotected();
  return result;
}

}  // namespace veltrane::app
