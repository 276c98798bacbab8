// KoraConvertToPDF: the converter of the virtual printer "KORA WRITER". The spooler starts it
// with one print job; it leaves the job's PDF as "tmp.pdf" in the hand-off folder and then
// reports "0" (or "1" on failure) in "ProcessResult.dat".
#include <cstring>
#include <filesystem>
#include <iostream>

#include "convert/handoff.h"
#include "tools/kora-convert/job_converter.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace veltrane;
  if (argc != 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    (argc == 2 ? std::cout : std::cerr)
        << "Usage: KoraConvertToPDF JOB\n"
           "Converts one print job (PDF or PostScript) into \"tmp.pdf\" in the hand-off folder\n"
           "and writes the result (0 converted, 1 failed) into \"ProcessResult.dat\".\n";
    return argc == 2 ? 0 : 2;
  }
  const fs::path job = argv[1];
  std::string result_folder;
  try {
    result_folder = convert::FindHandOffFolder();
    if (result_folder.empty()) {
      std::cerr << "KoraConvertToPDF: no hand-off folder with \"config.dat\"\n";
      return 1;
    }
    const auto config = convert::ReadHandOffLines(fs::path(result_folder) / "config.dat");
    std::string pdf_folder = convert::LocateHandOffFolderForWriting();
    if (pdf_folder.empty()) pdf_folder = result_folder;

    std::string error;
    const bool ok = koraconvert::ConvertJob(job, config.size() > 2 ? config[2] : "",
                                            fs::path(pdf_folder) / "tmp.pdf", &error);
    std::error_code ignored;
    fs::remove(job, ignored);
    if (!ok) std::cerr << "KoraConvertToPDF: " << job.string() << ": " << error << '\n';
    convert::WriteHandOffLines(fs::path(result_folder) / "ProcessResult.dat", {ok ? "0" : "1"});
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "KoraConvertToPDF: " << e.what() << '\n';
    // The program waits for an answer: a failure must still be reported.
    if (!result_folder.empty()) {
      try {
        convert::WriteHandOffLines(fs::path(result_folder) / "ProcessResult.dat", {"1"});
      } catch (const std::exception&) {
      }
    }
    return 1;
  }
}
