#pragma once
// The post-processing driver: which output step runs, in which order, on one printed PDF.
//
//   EngineSteps steps(sources);                      // the real steps over a TPDFEngine
//   RunPipeline(PipelineOrder::Batch, out_pdf, steps, log);
//
// The driver knows nothing of the engine: each step is one call on a PipelineSteps object that
// holds the open document. The batch order lays out several pages per sheet first and applies
// the watermarks after the viewer settings; the command-line order has no sheet layout and puts
// the watermarks before the viewer settings (so a watermark's open action is overwritten there).

#include <filesystem>
#include <functional>
#include <string>

namespace veltrane::postprocess {

// One document's steps, all working on the document that Open loaded.
class PipelineSteps {
 public:
  virtual ~PipelineSteps() = default;
  // Loads the PDF, accepts the empty password and removes an encryption. False: leave the file.
  virtual bool Open(const std::filesystem::path& pdf) = 0;
  virtual void LayOutSheets() = 0;  // several pages per sheet
  virtual void NumberPages() = 0;
  virtual void WriteProperties() = 0;
  virtual void ApplyViewerSettings() = 0;
  // `output` is the file name the text macros of the watermarks see.
  virtual void ApplyWatermarks(const std::filesystem::path& output) = 0;
  virtual void BuildBookmarks() = 0;
  virtual void ApplySecurity() = 0;
  // Writes the processed document to `to` (a temporary file beside the output). False: failed.
  virtual bool Save(const std::filesystem::path& to) = 0;
};

enum class PipelineOrder { Batch, CommandLine };

enum class PipelineResult {
  NoFile,      // nothing at the output path: the document was skipped
  NotOpened,   // unreadable or undecryptable: the printer's file stays as it is
  Saved,       // processed and saved over the output
  SaveFailed,  // processed but not saved: the printer's file stays as it is
};

using DiagnosticSink = std::function<void(const std::string&)>;

// Runs every step of `order` on the PDF at `output` and replaces it with the result. The file is
// replaced only through a complete temporary file beside it, so a failing step or save leaves the
// printer's PDF untouched. An exception from a step propagates after the temporary file is gone.
PipelineResult RunPipeline(PipelineOrder order, const std::filesystem::path& output,
                           PipelineSteps& steps, const DiagnosticSink& log);

// Where the batch pipeline finds a document's PDF: the single output name when it is set (after
// trimming), otherwise the output folder, the document's name without extension and ".pdf".
std::filesystem::path BatchOutputPath(const std::string& single_output_name,
                                      const std::filesystem::path& output_folder,
                                      const std::filesystem::path& document);

}  // namespace veltrane::postprocess
