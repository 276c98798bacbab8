/*
 * Gives each print job an unused file name in the printer's spool folder and starts the printer's
 * converter on a job once it is written. Names join the process id with a counter shared by all
 * threads, so programs and threads writing to one folder do not collide. NewSpoolJob comes first;
 * SubmitSpoolJob follows after the word processor has written the file.
 */
#include "convert/printer_spooler.h"

#include <unistd.h>

#include <atomic>
#include <vector>

#include "convert/child_process.h"
#include "convert/conversion_error.h"

namespace veltrane::convert {

std::filesystem::path NewSpoolJob(const platform::PrinterEntry& printer) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::create_directories(printer.spool_folder);
  for (;;) {
    auto job = printer.spool_folder /
               ("job-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pdf");
    // A name already taken, for example left by an earlier process with the same id, moves on to
    // the next counter value.
    if (!std::filesystem::exists(job)) return job;
  }
}

void SubmitSpoolJob(const platform::PrinterEntry& printer, const std::filesystem::path& job,
                    const std::string& handoff_folder) {
  ReapConverterProcesses();
  if (!std::filesystem::exists(job)) {
    throw ConversionError("The word processor wrote no print job");
  }
  std::vector<std::string> argv = {printer.converter.string(), job.string()};
  // Without a hand-off folder the converter gets only two arguments, its own path and the job.
  if (!handoff_folder.empty()) argv.push_back(handoff_folder);
  TrackConverterProcess(StartProcess(argv), handoff_folder);
}

}  // namespace veltrane::convert
