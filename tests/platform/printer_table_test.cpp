// Whether a printer entry can still convert: entries left behind by a moved installation.
#include <sys/stat.h>

#include "platform/printer_table.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;

class PrinterFaultTest : public testing::TempHome {};

TEST_F(PrinterFaultTest, ConverterAndSpoolFolderMustBeUsable) {
  const fs::path program = home_ / "bin" / "KoraConvertToPDF";
  WriteFile(program, "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  const fs::path plain = home_ / "bin" / "notes.txt";
  WriteFile(plain, "text\n");
  ::chmod(plain.c_str(), 0644);
  const fs::path spool = home_ / "spool";
  fs::create_directories(spool);

  struct Case {
    const char* what;
    fs::path converter, spool_folder;
    std::string fault;  // empty: usable
  };
  const Case cases[] = {
      {"working", program, spool, ""},
      {"spool folder still to be created", program, home_ / "state" / "spool" / "kora", ""},
      {"converter moved away", home_ / "old" / "KoraConvertToPDF", spool,
       "its converter " + (home_ / "old" / "KoraConvertToPDF").string() + " is missing"},
      {"converter not executable", plain, spool, "its converter " + plain.string() + " is not an executable program"},
      {"converter is a folder", home_ / "bin", spool,
       "its converter " + (home_ / "bin").string() + " is not an executable program"},
      {"no converter", {}, spool, "it names no converter"},
      {"spool folder is a file", program, plain, "its spool folder " + plain.string() + " is not a folder"},
      {"spool folder below a file", program, plain / "spool",
       "its spool folder " + (plain / "spool").string() + " cannot be written"},
      {"no spool folder", program, {}, "it names no spool folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrinterFault({"KORA WRITER", "KoraWriter", "KoraWriter:", c.spool_folder, c.converter}), c.fault)
        << c.what;
  }
  EXPECT_FALSE(fs::exists(home_ / "state" / "spool")) << "the check creates nothing";
}

}  // namespace
}  // namespace veltrane::platform
