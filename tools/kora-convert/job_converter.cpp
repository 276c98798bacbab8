#include "tools/kora-convert/job_converter.h"

#include <fstream>
#include <vector>

#include "convert/child_process.h"
#include "pdf/core/document.h"
#include "pdf/core/scratch_file.h"
#include "platform/atomic_file.h"

namespace veltrane::koraconvert {
namespace fs = std::filesystem;

namespace {

std::string Head(const fs::path& file, size_t length) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(length, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(length));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Ghostscript reads '%' in an output name as a page-number format; "%%" is a plain '%'.
std::string OutputArgument(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return "-sOutputFile=" + escaped;
}

bool Finish(platform::AtomicFile& temp, std::string* error) {
  if (temp.Commit()) return true;
  *error = "Cannot write " + temp.target().string() + ": " + temp.error().message();
  return false;
}

}  // namespace

bool IsLoadablePdf(const fs::path& job) {
  if (Head(job, 1024).find("%PDF-") == std::string::npos) return false;
  pdf::TPDFDocument document;
  return document.LoadFromFile(job.string()) && document.Warnings().empty() &&
         document.SuppressedWarnings() == 0 && document.PageTree().PageCount() > 0;
}

bool ConvertJob(const fs::path& job, const std::string& ghostscript_folder, const fs::path& output,
                std::string* error) {
  // The PDF in the hand-off folder is read once by the waiting program and never kept: it needs no
  // sync, and the job (the spooler removes it anyway) is moved there when one file system holds both.
  if (IsLoadablePdf(job)) {
    std::error_code not_moved;
    fs::rename(job, output, not_moved);
    if (!not_moved) return true;
    platform::AtomicFile copy(output, 0600, platform::Durability::None);
    if (!copy.CopyFrom(job)) {
      *error = "Cannot copy the job: " + copy.error().message();
      return false;
    }
    return Finish(copy, error);
  }
  const std::string head = Head(job, 1024);
  const bool postscript = head.rfind("%!", 0) == 0 || head.rfind("\x04%!", 0) == 0;
  if (!postscript && head.find("%PDF-") == std::string::npos) {
    *error = "The job is neither PDF nor PostScript";
    return false;
  }
  const std::string gs = ghostscript_folder.empty() ? "gs" : ghostscript_folder + "bin/gs";
  // Ghostscript writes into the temporary by name; the PDF gets the mode of a newly made file.
  platform::AtomicFile temp(output, pdf::NewFileMode(), platform::Durability::None);
  if (!temp.ok()) {
    *error = "Cannot write " + output.string() + ": " + temp.error().message();
    return false;
  }
  int exit_code = -1;
  try {
    // Ghostscript stays in our process group: ending the converter ends it too.
    const pid_t pid = convert::StartProcess({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET",
                                             "-sDEVICE=pdfwrite", OutputArgument(temp.path().string()),
                                             "-f", job.string()},
                                            /*own_group=*/false);
    convert::WaitForProcess(pid, std::chrono::hours(24), &exit_code);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  if (exit_code != 0 || Head(temp.path(), 5) != "%PDF-") {
    *error = "Ghostscript could not convert the job (exit code " + std::to_string(exit_code) + ")";
    return false;
  }
  return Finish(temp, error);
}

}  // namespace veltrane::koraconvert
