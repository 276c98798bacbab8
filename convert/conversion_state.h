#pragma once
// The process-wide state of the conversion in flight, shared by the batch run, the command line,
// the hot folder, the printer-result timer and the pipeline. Only one conversion runs at a time.
// The flags that the polling timer writes while a worker waits on them are atomic; the strings
// are written before the flag that publishes them (WaitingForPrinter) and read after it.

#include <atomic>
#include <string>

namespace veltrane::convert {

extern std::string OutputFolder;        // folder of the run's PDFs, no trailing separator
extern std::string ExplicitOutputFile;  // when set, the one output path (command line, Save As)
extern std::string HandOffFolder;       // the prepared hand-off folder, with trailing separator
extern std::string LastStatusText;      // status text of the last failure
extern std::atomic<bool> WaitingForPrinter;
extern std::atomic<bool> PrinterSucceeded;
extern std::atomic<bool> DocumentConverted;
extern std::atomic<bool> MergeMode;
extern std::string MergeTarget;
extern std::string SavedDefaultPrinter;
extern std::string FromPrinterFolder;   // where "tmp.pdf" of the last job was picked up

// `ExplicitOutputFile` when set, otherwise OutputFolder/<document name without extension>.pdf.
std::string OutputPathFor(const std::string& document_path);

}  // namespace veltrane::convert
