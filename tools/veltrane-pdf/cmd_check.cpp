// veltrane-pdf check FILE: reads a PDF the way every command does, parsing every object, and
// tells what of it was repaired or could not be read, without writing anything.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "pdf/core/document.h"

namespace {

constexpr int kClean = 0;
constexpr int kUnreadable = 1;
constexpr int kRepaired = 2;

int RunCheck(const std::vector<std::string>& args) {
  if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-' && args[0] != "-")) {
    std::cerr << "usage: veltrane-pdf check FILE\n";
    return 2;
  }
  const std::string& file = args[0];
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(file)) {
    veltrane::tool::ReportUnreadable("check", file, doc.LastErrorText());
    return kUnreadable;
  }
  // Objects still enciphered cannot be judged; what loading saw is all there is to tell.
  const std::string locked = doc.CannotChangeReason();
  if (locked.empty()) doc.LoadAllObjects();
  for (const std::string& warning : doc.Warnings()) std::cout << file << ": " << warning << "\n";
  if (doc.SuppressedWarnings() > 0) std::cout << file << ": " << doc.SuppressedWarnings() << " more warnings\n";
  const bool clean = doc.Warnings().empty() && doc.SuppressedWarnings() == 0;
  std::cout << file << ": " << doc.PageTree().PageCount() << " pages, "
            << (doc.Repaired() ? "repaired" : clean ? "clean" : "read with warnings");
  if (!locked.empty()) std::cout << " (" << locked << "; its objects were not checked)";
  std::cout << "\n";
  return clean ? kClean : kRepaired;
}

}  // namespace

VELTRANE_PDF_COMMAND(check, "check FILE",
                     "tell what of a PDF would be repaired or could not be read; exit 0 clean, 2 repaired or "
                     "read with warnings, 1 unreadable",
                     RunCheck);
