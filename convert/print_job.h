#pragma once
// One document through the word processor and the virtual printer, waiting for the printer's
// answer itself (for callers without a result timer: tools, benchmarks, tests):
// open (headings into Outlines), output name, print, free, answer, copy "tmp.pdf" to `output`.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "convert/conversion_state.h"
#include "convert/word_object.h"

namespace veltrane::convert {

struct PrintSettings {
  int page_type = 0;   // hPrint
  int print_item = 0;  // hMulitplepages
  bool use_range = false;  // hPagerange
  int first_page = 1, last_page = 1;  // hPrintFrom, hPrintTo
};

// Why a document gave no PDF.
enum class PrintFailure { None, NotOpened, PrinterFailed, NoAnswer, Cancelled, Other };

// True when the PDF is at `output`; otherwise the reason is in `error` (and its kind in
// `failure`). Converters left from an earlier job are ended and an old answer is dropped before
// printing, so a late converter cannot hand its PDF to this job. The wait for the answer ends
// after hTimeout, or as soon as `cancel` is set.
bool ConvertThroughPrinter(ConversionState& state, const std::filesystem::path& document,
                           const std::filesystem::path& output, const WordOptions& options, const PrintSettings& print,
                           std::string* error, const std::atomic<bool>* cancel = nullptr,
                           PrintFailure* failure = nullptr);

}  // namespace veltrane::convert
