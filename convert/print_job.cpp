/*
 * Turns one document into a PDF by opening it in the word processor, printing it to the virtual
 * printer, waiting for the printer's answer and copying the result to `output`. ConversionState
 * carries the hand-off and the flags PrinterSucceeded, WaitingForPrinter and DocumentConverted
 * between these steps; both success flags are cleared first, so a failed run never shows an
 * earlier result.
 */
#include "convert/print_job.h"

#include <algorithm>

#include "convert/child_process.h"
#include "convert/conversion_state.h"
#include "convert/handoff.h"
#include "convert/word_client.h"

namespace veltrane::convert {

bool ConvertThroughPrinter(ConversionState& state, const std::filesystem::path& document,
                           const std::filesystem::path& output, const WordOptions& options, const PrintSettings& print,
                           std::string* error, const std::atomic<bool>* cancel, PrintFailure* failure) {
  PrintFailure ignored;
  if (!failure) failure = &ignored;
  *failure = PrintFailure::Other;
  state.PrinterSucceeded = false;
  state.DocumentConverted = false;
  if (!OpenInWordProcessor(document.string(), IsPlainDocument(document.string()), options, state, error)) {
    FreeWordObject();
    *failure = PrintFailure::NotOpened;
    return false;
  }
  EndConverterProcessesOf(state.HandOff);
  ReadPrinterResult(state.HandOff);  // drops an answer still lying there
  try {
    SetOutputName(document.stem().string(), state.HandOff);
    CurrentWordObject()->PrintDocument(print.page_type, print.print_item, print.use_range,
                                       print.first_page, print.last_page, state.HandOff);
  } catch (const std::exception& e) {
    *error = e.what();
    FreeWordObject();
    return false;
  }
  // The print job is complete once printed: the document closes while the converter works on it.
  FreeWordObject();
  state.WaitingForPrinter = true;
  // The printer's answer within hTimeout, as the command line waits for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool answered = false;
  // The loop ends when an answer is taken, the deadline passes or `cancel` is set; `answered`
  // stays false in the last two cases, and that picks the error below.
  while (!(answered = TakePrinterAnswer(state))) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || (cancel && *cancel)) {
      state.WaitingForPrinter = false;
      break;
    }
    // Wakes as soon as the converter writes its answer; looks at `cancel` every 100 ms.
    WaitForPrinterAnswer(cancel ? std::min(left, std::chrono::milliseconds(100)) : left, state.HandOff);
  }
  // With timeout_seconds 30 and no answer, the failure is NoAnswer and the error reads "...within
  // 30 s"; only the cancelled and unanswered cases end the converter.
  if (!state.PrinterSucceeded) {
    if (cancel && *cancel) {
      EndConverterProcessesOf(state.HandOff);
      *failure = PrintFailure::Cancelled;
      *error = "Cancelled";
    } else if (answered) {
      *failure = PrintFailure::PrinterFailed;
      *error = "The virtual printer could not create the PDF";
    } else {
      EndConverterProcessesOf(state.HandOff);
      *failure = PrintFailure::NoAnswer;
      *error = "The virtual printer did not answer within " + std::to_string(options.timeout_seconds) + " s";
    }
    return false;
  }
  try {
    CopyConvertedPdf(output, state.HandOff);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  // Set only after the copy succeeded, so a failed copy leaves the document unconverted.
  state.DocumentConverted = true;
  *failure = PrintFailure::None;
  return true;
}

}  // namespace veltrane::convert
