// KoraConvertToPDF: the converter of the virtual printer "KORA WRITER". The spooler starts it
// with one print job; it leaves the job's PDF as "tmp.pdf" in the hand-off folder and then
// reports "0" (or "1" on failure) in "ProcessResult.dat". A print given its own hand-off folder
// (conversions side by side each have one) is answered there, with that folder's "config.dat".
#include <cstring>
#include <filesystem>
#include <iostream>

#include "convert/handoff.h"
#include "platform/atomic_temporaries.h"
#include "tools/kora-convert/job_converter.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace veltrane;
  platform::InstallAtomicTemporaryCleanup();  // a stopped conversion leaves no partial PDF
  const bool help = argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"));
  if (help || argc < 2 || argc > 3) {
    (help ? std::cout : std::cerr)
        << "Usage: KoraConvertToPDF JOB [FOLDER]\n"
           "Converts one print job (PDF or PostScript) into \"tmp.pdf\" in the hand-off folder\n"
           "and writes the result (0 converted, 1 failed) into \"ProcessResult.dat\".\n"
           "FOLDER is the print's own hand-off folder; without it the program's shared one is used.\n";
    return help ? 0 : 2;
  }
  const fs::path job = argv[1];
  std::string result_folder;
  try {
    std::string pdf_folder;
    if (argc == 3) {
      result_folder = pdf_folder = argv[2];
      if (!fs::is_regular_file(fs::path(result_folder) / "config.dat")) {
        std::cerr << "KoraConvertToPDF: no \"config.dat\" in " << result_folder << '\n';
        std::error_code ignored;
        fs::remove(job, ignored);
        convert::WriteHandOffLines(fs::path(result_folder) / "ProcessResult.dat", {"1"});
        return 1;
      }
    } else {
      result_folder = convert::FindHandOffFolder();
      if (result_folder.empty()) {
        std::cerr << "KoraConvertToPDF: no hand-off folder with \"config.dat\"\n";
        return 1;
      }
      pdf_folder = convert::LocateHandOffFolderForWriting();
      if (pdf_folder.empty()) pdf_folder = result_folder;
    }
    const auto config = convert::ReadHandOffLines(fs::path(result_folder) / "config.dat");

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
