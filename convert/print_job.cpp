#include "convert/print_job.h"

#include "convert/conversion_state.h"
#include "convert/handoff.h"
#include "convert/word_client.h"

namespace veltrane::convert {

bool ConvertThroughPrinter(const std::filesystem::path& document, const std::filesystem::path& output,
                           const WordOptions& options, const PrintSettings& print,
                           std::string* error) {
  PrinterSucceeded = false;
  if (!OpenInWordProcessor(document.string(), IsPlainDocument(document.string()), options, error)) {
    FreeWordObject();
    return false;
  }
  try {
    SetOutputName(document.stem().string());
    CurrentWordObject()->PrintDocument(print.page_type, print.print_item, print.use_range,
                                       print.first_page, print.last_page);
  } catch (const std::exception& e) {
    *error = e.what();
    FreeWordObject();
    return false;
  }
  WaitingForPrinter = true;
  // The printer's answer within hTimeout, as the command line waits for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (!TakePrinterAnswer()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      WaitingForPrinter = false;
      break;
    }
    WaitForPrinterAnswer(left);  // wakes as soon as the converter writes its answer
  }
  FreeWordObject();
  if (!PrinterSucceeded) {
    *error = "The virtual printer gave no PDF";
    return false;
  }
  try {
    CopyConvertedPdf(output);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  return true;
}

}  // namespace veltrane::convert
