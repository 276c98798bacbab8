#pragma once
// The output settings applied to one PDF with the headings the word processor collected for the
// document just printed: shared by the command line, the batch run and the hot folder.

#include <filesystem>
#include <optional>

#include "app/output_settings.h"
#include "postprocess/pipeline.h"

namespace veltrane::app {

// Loads `output` on first use. `with_headings` false gives the bookmark step no headings (a
// merged file, whose pages the last document's headings do not describe).
postprocess::PipelineResult RunOutputPipeline(std::optional<OutputSettings>& output,
                                              settings::ApplicationSettings& settings,
                                              postprocess::PipelineOrder order, const std::filesystem::path& pdf,
                                              bool with_headings);

}  // namespace veltrane::app
