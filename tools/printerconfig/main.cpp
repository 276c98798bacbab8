// printerconfig: installs, checks or removes the virtual printer "KORA WRITER".
#include <cstring>
#include <iostream>

#include "platform/locations.h"
#include "platform/printer_table.h"

namespace {

const char kPrinter[] = "KORA WRITER";

// Prints the usage to the given stream and returns the given code, so callers can end with `return
// Usage(...)`: help goes to stdout with 0, misuse to stderr with 2.
int Usage(std::ostream& out, int code) {
  out << "Usage: printerconfig install|status|remove\n"
         "  install  adds the printer \"KORA WRITER\"; its jobs go to the converter\n"
         "           KoraConvertToPDF beside this program (an entry whose converter or\n"
         "           spool folder cannot be used is repaired)\n"
         "  status   shows the printer's converter and spool folder and whether they can be\n"
         "           used; exits with 1 when the printer is missing or broken\n"
         "  remove   takes the printer out again\n";
  return code;
}

int Install() {
  using namespace veltrane::platform;
  // The entry is looked up before adding, so a fault in an existing entry can be reported as
  // "repaired" rather than "installed"; with no earlier entry the fault text stays empty.
  const auto before = FindPrinter(kPrinter);
  // AddPrinter runs whether or not the printer already exists. The spool folder lies under the
  // state folder, and the converter is KoraConvertToPDF in the program folder.
  AddPrinter({kPrinter, "KoraWriter", "KoraWriter:", StateFolder() / "spool" / "kora-writer",
              ProgramFolder() / "KoraConvertToPDF"});
  const std::string fault = before ? PrinterFault(*before) : std::string();
  if (fault.empty())
    std::cout << "Printer \"" << kPrinter << "\" installed\n";
  else
    std::cout << "Printer \"" << kPrinter << "\" repaired: " << fault << '\n';
  // Our own converter may be missing as well (a partial copy of the program).
  const std::string left = PrinterFault(*FindPrinter(kPrinter));
  // The fault is read again from the entry found after the add. Install exits 0 only when none is
  // left, and 1 otherwise, even though the entry was written.
  if (left.empty()) return 0;
  std::cerr << "printerconfig: the printer cannot convert yet: " << left << '\n';
  return 1;
}

// Exits 1 both for a missing printer and for one with a fault, and 0 only when PrinterFault
// returns empty text; the converter and spool folder are printed in both of the last two cases.
int Status() {
  using namespace veltrane::platform;
  const auto printer = FindPrinter(kPrinter);
  if (!printer) {
    std::cout << "Printer \"" << kPrinter << "\" is not installed\n";
    return 1;
  }
  const std::string fault = PrinterFault(*printer);
  std::cout << "Printer \"" << kPrinter << "\" " << (fault.empty() ? "works" : "is broken: " + fault)
            << "\n  converter:    " << printer->converter.string()
            << "\n  spool folder: " << printer->spool_folder.string() << '\n';
  return fault.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrane::platform;
  // Help is recognized only as the sole argument; any other argument count is misuse with exit 2.
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return Usage(std::cout, 0);
  if (argc != 2) return Usage(std::cerr, 2);
  const std::string verb = argv[1];
  try {
    if (verb == "install") return Install();
    if (verb == "status") return Status();
    if (verb == "remove") {
      // Removal exits 0 even when the printer was absent; RemovePrinter's result only chooses the
      // message.
      const bool was_there = RemovePrinter(kPrinter);
      std::cout << "Printer \"" << kPrinter << (was_there ? "\" removed\n" : "\" was not installed\n");
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "printerconfig: " << e.what() << '\n';
    return 1;
  }
  // An unknown verb falls through every test in the try block and ends with the usage on stderr
  // and exit 2.
  return Usage(std::cerr, 2);
}
