#pragma once
// The output settings applied to one PDF with the headings the word processor collected for the
// document just printed: shared by the command line, the batch run and the hot folder.

#include <filesystem>
#include <optional>
#include <string>

#include "app/output_settings.h"
#include "convert/conversion_state.h"
#include "postprocess/pipeline.h"

namespace veltrane::app {

// Loads `output` on first use. The bookmark step gets the headings the conversion collected, or
// none without one (a merged file, whose pages one document's headings do not describe).
// When protection is asked for and the file cannot be protected (SecurityError, propagated; not
// opened; not saved), the unprotected file at `pdf` is removed. `open_error`, when given, gets
// the reader's reason when the file could not be opened.
postprocess::PipelineResult RunOutputPipeline(std::optional<OutputSettings>& output,
                                              settings::ApplicationSettings& settings,
                                              postprocess::PipelineOrder order, const std::filesystem::path& pdf,
                                              const convert::ConversionState* headings_of,
                                              std::string* open_error = nullptr);

}  // namespace veltrane::app
