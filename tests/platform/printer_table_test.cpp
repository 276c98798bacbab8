// Whether a printer entry can still convert: entries left behind by a moved installation. Changes
// that programs make to the table at the same moment.
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "platform/locations.h"
#include "platform/printer_table.h"
#include "tests/platform/home_fixture.h"
#include "tests/platform/processes_at_once.h"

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

class PrinterTableTest : public testing::TempHome {};

// A set-up script and two conversions repairing the printer may change the table at one moment:
// each one's change is kept, and the table stays whole.
TEST_F(PrinterTableTest, ChangesMadeAtOnceByProcessesAreAllKept) {
  constexpr int kProcesses = 6;
  const auto entry = [&](const std::string& name) {
    return PrinterEntry{name, "PCL", "lp0:", home_ / "spool" / name, "/bin/true"};
  };
  const fs::path table = StateFolder() / "printers";
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(table);
    std::set<std::string> expected;
    for (int i = 0; i < kProcesses; ++i) {
      AddPrinter(entry("Old " + std::to_string(i)));
      expected.insert("New " + std::to_string(i));
    }
    // Each process takes out a printer of its own and adds another.
    const auto codes = testing::RunInProcessesAtOnce(kProcesses, [&](int i) {
      const bool removed = RemovePrinter("Old " + std::to_string(i));
      AddPrinter(entry("New " + std::to_string(i)));
      return removed ? 0 : 1;
    });
    EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));

    std::set<std::string> names;
    for (const auto& p : InstalledPrinters()) names.insert(p.name);
    EXPECT_EQ(names, expected);
    const std::string text = ReadFile(table);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kProcesses) << "one whole entry per line:\n" << text;
    for (const auto& file : fs::directory_iterator(StateFolder())) {
      EXPECT_FALSE(file.path().filename().string().starts_with(".printers")) << "temporary left: " << file.path();
    }
  }
}

// Where the lock files cannot be made (here: folders of their names) changes go on without them,
// as they did before there were locks; only a write that fails is an error.
TEST_F(PrinterTableTest, ALockThatCannotBeTakenStopsNoChange) {
  fs::create_directories(StateFolder() / "printers.lock");
  fs::create_directories(StateFolder() / "win.ini.lock");
  AddPrinter({"Office Laser", "PCL", "lp0:", home_ / "laser", "/bin/true"});
  AddPrinter({"Label Printer", "ZPL", "lp1:", home_ / "labels", "/bin/true"});
  EXPECT_TRUE(RemovePrinter("Office Laser"));
  ASSERT_EQ(InstalledPrinters().size(), 1u);
  EXPECT_EQ(InstalledPrinters()[0].name, "Label Printer");
  SetDefaultPrinterDevice("Label Printer,ZPL,lp1:");
  EXPECT_EQ(DefaultPrinterDevice(), "Label Printer,ZPL,lp1:");
}

}  // namespace
}  // namespace veltrane::platform
