#include "postprocess/pipeline.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/atomic_file.h"

namespace veltrane::postprocess {
namespace fs = std::filesystem;

namespace {

// The replaced file keeps the permissions the printed one had, not those of a temporary file.
mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

bool NonEmptyFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

}  // namespace

PipelineResult RunPipeline(PipelineOrder order, const fs::path& output, PipelineSteps& steps,
                           const DiagnosticSink& log) {
  const bool batch = order == PipelineOrder::Batch;
  if (batch) log("Veltrane:-Create Outpdf File fullname: " + output.string());
  std::error_code ec;
  if (!fs::exists(output, ec)) return PipelineResult::NoFile;
  if (!steps.Open(output)) return PipelineResult::NotOpened;
  if (batch) steps.LayOutSheets();
  log("Veltrane:-AddWatermark : " + output.string() + " OK ");
  steps.NumberPages();
  steps.WriteProperties();
  if (batch) {
    steps.ApplyViewerSettings();
    steps.ApplyWatermarks(output);
  } else {
    steps.ApplyWatermarks(output);
    steps.ApplyViewerSettings();
  }
  steps.BuildBookmarks();
  steps.ApplySecurity();
  platform::AtomicFile temp(output, ModeOf(output));
  if (!temp.ok()) throw std::system_error(temp.error(), "cannot create a temporary file beside " + output.string());
  if (!steps.Save(temp.path()) || !NonEmptyFile(temp.path()) || !temp.Commit())
    return PipelineResult::SaveFailed;
  return PipelineResult::Saved;
}

fs::path BatchOutputPath(const std::string& single_output_name, const fs::path& output_folder,
                         const fs::path& document) {
  // Blank and control characters alone do not make a name; a real name is used as it stands,
  // since that is where the printer's PDF was copied.
  for (unsigned char c : single_output_name)
    if (c > ' ') return fs::path(single_output_name);
  return output_folder / document.stem().concat(".pdf");
}

}  // namespace veltrane::postprocess
