#pragma once
// The spooler of the virtual printer: a print job is a PDF written into the printer's spool
// folder; submitting it starts the printer's converter on it, as a child process of ours that
// EndConverterProcesses() can end.

#include <filesystem>
#include <string>

#include "platform/printer_table.h"

namespace veltrane::convert {

// A new, unused job file name in the printer's spool folder.
std::filesystem::path NewSpoolJob(const platform::PrinterEntry& printer);
// Starts the printer's converter on the job, told to answer in `handoff_folder` when the print
// has a hand-off folder of its own. Throws ConversionError when it cannot start.
void SubmitSpoolJob(const platform::PrinterEntry& printer, const std::filesystem::path& job,
                    const std::string& handoff_folder = {});

}  // namespace veltrane::convert
