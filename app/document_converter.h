#pragma once
// What a batch run or the hot folder needs to turn one document into a finished PDF. Each run
// owns its converter, and with it everything of the conversion in flight (the output name, the
// printer's answer, the collected headings), so two runs cannot mix them up. The program's
// converter drives the word processor and the virtual printer; tests substitute one.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::app {

class DocumentConverter {
 public:
  virtual ~DocumentConverter() = default;
  // Each step is true on success; otherwise `reason` gets the text for the job list.

  // Prints the document and puts the printer's raw PDF at `output` (a complete file or none).
  // Reasons: language string 118 when the document does not open, 106 when the printer failed,
  // 116 once `cancel` is set, or what else went wrong.
  virtual bool Convert(const std::filesystem::path& document, const std::filesystem::path& output,
                       const std::atomic<bool>& cancel, std::string* reason) = 0;
  // Applies the output settings to the PDF at `pdf` (the batch order), with the headings of the
  // last converted document when `with_headings`; true when the processed file was saved.
  virtual bool PostProcess(const std::filesystem::path& pdf, bool with_headings, std::string* reason) = 0;
  // Merges the PDFs in order into `target`, which is written only when all of them merged.
  virtual bool Merge(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& target,
                     std::string* reason) = 0;
  // Ends the word processor; called at the end of every run, also after a failure.
  virtual void Finish() = 0;
};

}  // namespace veltrane::app
