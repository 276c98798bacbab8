#include "tools/kora-convert/job_converter.h"

#include <fstream>
#include <vector>

#include "convert/child_process.h"
#include "pdf/core/document.h"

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

bool Finish(const fs::path& temp, const fs::path& output, std::string* error) {
  std::error_code ec;
  fs::rename(temp, output, ec);
  if (!ec) return true;
  *error = "Cannot write " + output.string() + ": " + ec.message();
  fs::remove(temp, ec);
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
  const fs::path temp = output.string() + ".part";
  std::error_code ec;
  if (IsLoadablePdf(job)) {
    fs::copy_file(job, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "Cannot copy the job: " + ec.message();
      return false;
    }
    return Finish(temp, output, error);
  }
  const std::string head = Head(job, 1024);
  const bool postscript = head.rfind("%!", 0) == 0 || head.rfind("\x04%!", 0) == 0;
  if (!postscript && head.find("%PDF-") == std::string::npos) {
    *error = "The job is neither PDF nor PostScript";
    return false;
  }
  const std::string gs = ghostscript_folder.empty() ? "gs" : ghostscript_folder + "bin/gs";
  fs::remove(temp, ec);
  int exit_code = -1;
  try {
    // Ghostscript stays in our process group: ending the converter ends it too.
    const pid_t pid = convert::StartProcess({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET",
                                             "-sDEVICE=pdfwrite", OutputArgument(temp.string()),
                                             "-f", job.string()},
                                            /*own_group=*/false);
    convert::WaitForProcess(pid, std::chrono::hours(24), &exit_code);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  if (exit_code != 0 || Head(temp, 5) != "%PDF-") {
    *error = "Ghostscript could not convert the job (exit code " + std::to_string(exit_code) + ")";
    fs::remove(temp, ec);
    return false;
  }
  return Finish(temp, output, error);
}

}  // namespace veltrane::koraconvert
