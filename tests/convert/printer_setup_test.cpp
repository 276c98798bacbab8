// The printer check before converting: a missing printer is installed, an entry left behind by a
// moved installation is pointed at this one's converter, a working entry is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "convert/printer_setup.h"
#include "platform/diagnostic_log.h"
#include "platform/locations.h"
#include "platform/printer_table.h"
#include "tests/convert/file_bytes.h"
#include "tests/platform/home_fixture.h"
#include "tests/platform/processes_at_once.h"
#include "tests/support/command_output.h"

namespace veltrane::convert {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Put;

// The converter of this build: every repaired or newly installed entry must resolve to this file,
// compared with fs::equivalent so that a different spelling of the same path still matches.
const fs::path kOurConverter = fs::path(VELTRANE_BIN_DIR) / "KoraConvertToPDF";

// The diagnostic log is redirected into the temporary home, so Log() sees only the records this
// test causes.
class PrinterSetupTest : public veltrane::testing::TempHome {
 protected:
  // TempHome::SetUp runs first because the log folder lies inside home_, which it provides.
  void SetUp() override {
    TempHome::SetUp();
    // Saved here so TearDown can restore it for the tests that run after this one.
    log_folder_ = platform::DiagnosticLogFolder();
    fs::create_directories(home_ / "log");
    platform::SetDiagnosticLogFolder(home_ / "log");
  }
  // The log folder is restored before the home is removed, so no later test logs into a deleted
  // folder.
  void TearDown() override {
    platform::SetDiagnosticLogFolder(log_folder_);
    TempHome::TearDown();
  }
  // Fields are positional: the spool folder is fourth and the converter fifth, as the tests read
  // them back through spool_folder and converter.
  static platform::PrinterEntry KoraWriter(const fs::path& spool, const fs::path& converter) {
    return {kPrinterName, "KoraWriter", "KoraWriter:", spool, converter};
  }
  // Empty while nothing has been logged, which lets the test of a working entry expect an empty
  // log.
  std::string Log() const {
    const auto file = platform::DiagnosticLogFile();
    return fs::exists(file) ? Bytes(file) : std::string();
  }
  // Runs the printerconfig tool from the build's bin folder with stderr folded into the output, so
  // a message on either stream is matched; the path is shell-quoted.
  static veltrane::testing::CommandResult PrinterConfig(const std::string& verb) {
    return veltrane::testing::RunCommand(veltrane::testing::ShellQuote((fs::path(VELTRANE_BIN_DIR) / "printerconfig").string()) + " " +
                               verb + " 2>&1");
  }
  fs::path log_folder_;
};

// Each case breaks the entry a different way, and its fault text must match word for word both
// what PrinterFault reports and the log record of the repair.
TEST_F(PrinterSetupTest, BrokenEntryIsPointedAtOurConverterAndLogged) {
  const fs::path moved = home_ / "old-build" / "bin" / "KoraConvertToPDF";
  const fs::path plain = home_ / "KoraConvertToPDF.txt";
  // A regular file with mode 0644 serves twice: it exists but cannot run, and as the parent of a
  // spool folder it makes that folder impossible to create.
  Put(plain, "not a program\n");
  ::chmod(plain.c_str(), 0644);
  struct Case {
    const char* what;
    platform::PrinterEntry entry;
    std::string fault;
  };
  const Case cases[] = {
      {"converter moved away", KoraWriter(home_ / "spool", moved), "its converter " + moved.string() + " is missing"},
      {"converter not executable", KoraWriter(home_ / "spool", plain),
       "its converter " + plain.string() + " is not an executable program"},
      {"spool folder below a file", KoraWriter(plain / "spool", kOurConverter),
       "its spool folder " + (plain / "spool").string() + " cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a table holding only the unrelated laser printer and its own broken
    // line.
    fs::remove(platform::StateFolder() / "printers");
    platform::AddPrinter({"Office Laser", "PCL", "lp0:", home_ / "laser", "/bin/true"});
    // Written by hand: AddPrinter would create the spool folder.
    Put(platform::StateFolder() / "printers",
        Bytes(platform::StateFolder() / "printers") + kPrinterName + "\tKoraWriter\tKoraWriter:\t" +
            c.entry.spool_folder.string() + "\t" + c.entry.converter.string() + "\n");
    // Guards the setup: unless the hand-written line reads back with exactly this fault, the
    // repair checks below would prove nothing.
    ASSERT_EQ(platform::PrinterFault(*platform::FindPrinter(kPrinterName)), c.fault);

    // A repair returns false; only a fresh install, as in the test of a missing printer, returns
    // true.
    EXPECT_FALSE(InstallPrinterIfMissing()) << "a repaired printer needs no restart";
    const auto repaired = platform::FindPrinter(kPrinterName);
    ASSERT_TRUE(repaired);
    EXPECT_TRUE(fs::equivalent(repaired->converter, kOurConverter)) << repaired->converter;
    EXPECT_EQ(::access(repaired->converter.c_str(), X_OK), 0);
    EXPECT_EQ(platform::PrinterFault(*repaired), "");
    EXPECT_TRUE(fs::is_directory(repaired->spool_folder));
    EXPECT_TRUE(platform::PrinterInstalled("Office Laser")) << "the other printers stay";
    EXPECT_NE(Log().find("Veltrane:-Printer KORA WRITER repaired: " + c.fault + "; its converter is now "),
              std::string::npos)
        << Log();
  }
}

// A second installation's executable converter counts as working: the table must stay byte for
// byte the same and nothing may be logged.
TEST_F(PrinterSetupTest, WorkingEntryOfAnotherInstallationIsLeftAsItIs) {
  const fs::path theirs = home_ / "elsewhere" / "KoraConvertToPDF";
  Put(theirs, "#!/bin/sh\n");
  ::chmod(theirs.c_str(), 0755);
  platform::AddPrinter(KoraWriter(home_ / "their-spool", theirs));
  const std::string table = Bytes(platform::StateFolder() / "printers");

  EXPECT_FALSE(InstallPrinterIfMissing());
  EXPECT_EQ(Bytes(platform::StateFolder() / "printers"), table);
  EXPECT_EQ(Log(), "");
}

TEST_F(PrinterSetupTest, MissingPrinterIsInstalledAndTheUserToldToStartAgain) {
  EXPECT_TRUE(InstallPrinterIfMissing());
  const auto installed = platform::FindPrinter(kPrinterName);
  ASSERT_TRUE(installed);
  EXPECT_TRUE(fs::equivalent(installed->converter, kOurConverter));
  EXPECT_EQ(platform::PrinterFault(*installed), "");
}

// A batch run and the hot directory starting their first conversions at one moment: one of them
// installs or repairs the printer, the others find it working.
TEST_F(PrinterSetupTest, ProgramsCheckingAtOnceRepairOnce) {
  constexpr int kProcesses = 4;
  const fs::path moved = home_ / "old-build" / "KoraConvertToPDF";
  const fs::path table = platform::StateFolder() / "printers";
  // Up to five rounds, stopping at the first failure, because a race between processes may show up
  // in only some of them.
  for (int round = 0; round < 5 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(platform::DiagnosticLogFile());
    fs::remove(table);
    // Each process's return value comes back in the vector; with four processes, exactly one
    // should see the printer missing and return 1.
    const auto missing = testing::RunInProcessesAtOnce(kProcesses, [](int) { return InstallPrinterIfMissing(); });
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 1), 1) << "told to start again once";
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 0), kProcesses - 1);

    Put(table, std::string(kPrinterName) + "\tKoraWriter\tKoraWriter:\t" + (home_ / "spool").string() + "\t" +
                   moved.string() + "\n");
    const auto broken = testing::RunInProcessesAtOnce(kProcesses, [](int) { return InstallPrinterIfMissing(); });
    EXPECT_EQ(broken, std::vector<int>(kProcesses, 0));
    const std::string log = Log();
    size_t repairs = 0;
    // ++at steps past the start of each match, so every record is counted once.
    for (size_t at = 0; (at = log.find(" KORA WRITER repaired: ", at)) != std::string::npos; ++at) ++repairs;
    EXPECT_EQ(repairs, 1u) << log;
    EXPECT_EQ(log.find("not repaired"), std::string::npos) << log;
    const auto printer = platform::FindPrinter(kPrinterName);
    ASSERT_TRUE(printer);
    EXPECT_EQ(platform::PrinterFault(*printer), "");
  }
}

// Exit code 1 means no working printer, both before any table exists and while the entry is
// broken; install exits 0 and prints the fault it repaired.
TEST_F(PrinterSetupTest, SetUpToolShowsAndRepairsABrokenEntry) {
  EXPECT_EQ(PrinterConfig("status").code, 1);
  const fs::path moved = home_ / "old-build" / "KoraConvertToPDF";
  Put(platform::StateFolder() / "printers", std::string(kPrinterName) + "\tKoraWriter\tKoraWriter:\t" +
                                                (home_ / "spool").string() + "\t" + moved.string() + "\n");
  const std::string fault = "its converter " + moved.string() + " is missing";

  auto status = PrinterConfig("status");
  EXPECT_EQ(status.code, 1);
  EXPECT_NE(status.out.find("Printer \"KORA WRITER\" is broken: " + fault), std::string::npos) << status.out;

  const auto install = PrinterConfig("install");
  EXPECT_EQ(install.code, 0);
  EXPECT_EQ(install.out, "Printer \"KORA WRITER\" repaired: " + fault + "\n");

  status = PrinterConfig("status");
  EXPECT_EQ(status.code, 0) << status.out;
  EXPECT_NE(status.out.find("Printer \"KORA WRITER\" works"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("KoraConvertToPDF"), std::string::npos) << status.out;
}

}  // namespace
}  // namespace veltrane::convert
