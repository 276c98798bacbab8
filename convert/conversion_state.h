#pragma once
// The state of one conversion: where its PDF goes, the printer's answer it waits for, and the
// headings the word processor collected. Each flow that converts (the command line, a batch run,
// the hot folder) owns one, so two flows cannot overwrite each other's output name, answer or
// headings. The flags are atomic: a timer or another thread may publish the answer while the
// converting thread waits; the strings are written before the flag that publishes them
// (WaitingForPrinter) and read after it.
//
//   ConversionState state;
//   state.OutputFolder = "/srv/out";
//   OpenInWordProcessor("/in/a.docx", false, options, state);   // headings into state.Outlines

#include <atomic>
#include <string>

#include "convert/word_object.h"

namespace veltrane::convert {

struct ConversionState {
  std::string OutputFolder;        // folder of the run's PDFs, no trailing separator
  std::string ExplicitOutputFile;  // when set, the one output path (command line, Save As)
  std::string LastStatusText;      // status text of the last failure
  std::string HandOff;             // its own hand-off folder; empty: the shared one
  std::atomic<bool> WaitingForPrinter{false};
  std::atomic<bool> PrinterSucceeded{false};
  std::atomic<bool> DocumentConverted{false};
  std::atomic<bool> MergeMode{false};
  std::string MergeTarget;
  // The headings of the last document opened, entries 1..OutlineCount.
  OutlineArray Outlines{};
  int OutlineCount = 0;

  // `ExplicitOutputFile` when set, otherwise OutputFolder/<document name without extension>.pdf.
  std::string OutputPathFor(const std::string& document_path) const;
};

// Process-wide by nature: the one hand-off folder the program prepared (with trailing
// separator), the user's default printer to restore, and where "tmp.pdf" was last picked up.
extern std::string HandOffFolder;
extern std::string SavedDefaultPrinter;
extern std::string FromPrinterFolder;

}  // namespace veltrane::convert
