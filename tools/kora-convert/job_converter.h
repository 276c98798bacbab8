#pragma once
// The converter of the virtual printer: turns one print job into "tmp.pdf" in the hand-off
// folder and reports the result in "ProcessResult.dat".

#include <filesystem>
#include <string>

namespace veltrane::koraconvert {

// A job our PDF engine loads as it stands: without damage, with at least one page.
bool IsLoadablePdf(const std::filesystem::path& job);

// Writes the PDF of the job to `output` (through a temporary name): a loadable PDF passes through
// unchanged, a damaged PDF or a PostScript job goes through Ghostscript ("<gs folder>bin/gs", or
// "gs" on PATH when the folder is empty). Returns false with the reason in `error`.
bool ConvertJob(const std::filesystem::path& job, const std::string& ghostscript_folder,
                const std::filesystem::path& output, std::string* error);

}  // namespace veltrane::koraconvert
