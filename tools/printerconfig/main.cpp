// printerconfig: installs or removes the virtual printer "KORA WRITER".
#include <cstring>
#include <iostream>

#include "platform/locations.h"
#include "platform/printer_table.h"

namespace {

const char kPrinter[] = "KORA WRITER";

int Usage(std::ostream& out, int code) {
  out << "Usage: printerconfig install|remove\n"
         "  install  adds the printer \"KORA WRITER\"; its jobs go to the converter\n"
         "           KoraConvertToPDF beside this program\n"
         "  remove   takes the printer out again\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrane::platform;
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return Usage(std::cout, 0);
  if (argc != 2) return Usage(std::cerr, 2);
  const std::string verb = argv[1];
  try {
    if (verb == "install") {
      AddPrinter({kPrinter, "KoraWriter", "KoraWriter:", StateFolder() / "spool" / "kora-writer",
                  ProgramFolder() / "KoraConvertToPDF"});
      std::cout << "Printer \"" << kPrinter << "\" installed\n";
      return 0;
    }
    if (verb == "remove") {
      const bool was_there = RemovePrinter(kPrinter);
      std::cout << "Printer \"" << kPrinter << (was_there ? "\" removed\n" : "\" was not installed\n");
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "printerconfig: " << e.what() << '\n';
    return 1;
  }
  return Usage(std::cerr, 2);
}
