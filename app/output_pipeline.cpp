#include "app/output_pipeline.h"

#include "convert/word_object.h"
#include "platform/diagnostic_log.h"
#include "postprocess/pipeline_steps.h"

namespace veltrane::app {

postprocess::PipelineResult RunOutputPipeline(std::optional<OutputSettings>& output,
                                              settings::ApplicationSettings& settings,
                                              postprocess::PipelineOrder order, const std::filesystem::path& pdf,
                                              bool with_headings) {
  if (!output) {
    output.emplace();
    output->Load();
  }
  std::vector<postprocess::HeadingRecord> headings;
  if (with_headings) {
    headings.reserve(convert::OutlineCount);
    for (int i = 1; i <= convert::OutlineCount; ++i) {
      const auto& o = convert::Outlines[i];
      headings.push_back({o.Level, o.Text, o.Page});
    }
  }
  const auto sources = output->Sources(settings, std::move(headings));
  postprocess::EngineSteps steps(sources);
  return postprocess::RunPipeline(order, pdf, steps, [](const std::string& line) { platform::WriteDiagnosticLog(line); });
}

}  // namespace veltrane::app
