// The program's side of the hand-off files, the printer table and "win.ini", without the word
// processor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "convert/conversion_state.h"
#include "convert/ghostscript.h"
#include "convert/handoff.h"
#include "tests/convert/file_bytes.h"
#include "convert/printer_setup.h"
#include "convert/word_object.h"
#include "platform/diagnostic_log.h"
#include "platform/drives.h"
#include "platform/printer_table.h"
#include "platform/registry.h"

namespace veltrane::convert {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Put;

// Each test gets a fresh mkdtemp home set as VELTRANE_HOME, and TearDown removes it with
// everything the test wrote.
class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-handoff-XXXXXX";
    home_ = mkdtemp(pattern);
    setenv("VELTRANE_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(home_);
    unsetenv("VELTRANE_HOME");
  }
  // Maps a drive letter to a new folder and creates the hand-off folder on it.
  std::string DriveWithFolder(char letter) {
    // C needs no mapping; any other letter is mapped to a new folder under home before its
    // hand-off folder is looked up.
    const fs::path root = home_ / (std::string("drive_") + letter);
    fs::create_directories(root);
    if (letter != 'C') {
      EXPECT_TRUE(platform::SetDriveRoot(letter, root));
    }
    const auto folder = HandOffFolderOnDrive(letter);
    fs::create_directories(folder);
    return folder;
  }
  fs::path home_;
};

TEST_F(HandOffTest, PreparationWritesTheThreeFiles) {
  const auto folder = DriveWithFolder('C');
  // Preparation chooses the folder on C and writes config.dat, ProcessResult.dat and
  // Outputfile.dat into it.
  ASSERT_TRUE(PrepareHandOffFolder());
  EXPECT_EQ(HandOffFolder, folder);
  const auto config = Bytes(fs::path(folder) / "config.dat");
  const auto lines = ReadHandOffLines(fs::path(folder) / "config.dat");
  // config.dat holds five CRLF lines: a folder ending in "/", the client name, the Ghostscript
  // prefix, a lone space standing for the unset output folder, and an existing folder ending in
  // KO_RAConvertToPDF/.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(config.substr(config.size() - 2), "\r\n");
  EXPECT_EQ(lines[0].back(), '/');
  EXPECT_EQ(lines[1], "Veltrane");
  EXPECT_EQ(lines[2], FindGhostscript());
  EXPECT_EQ(lines[3], " ");
  EXPECT_TRUE(fs::is_directory(lines[4]));
  EXPECT_TRUE(lines[4].ends_with("KO_RAConvertToPDF/"));
  // A new hand-off starts with the answer "2" (nothing to take) and the output name "noname".
  EXPECT_EQ(Bytes(fs::path(folder) / "ProcessResult.dat"), "2\r\n");
  EXPECT_EQ(Bytes(fs::path(folder) / "Outputfile.dat"), "noname\r\n");

  SetOutputFolder((home_ / "out/").string());
  SetOutputName("report");
  EXPECT_EQ(ReadHandOffLines(fs::path(folder) / "config.dat")[3], (home_ / "out").string());
  EXPECT_EQ(Bytes(fs::path(folder) / "Outputfile.dat"), "report\r\n");
  EXPECT_FALSE(OtherClientHoldsFolder());
}

TEST_F(HandOffTest, ThePrintersPdfMovesToTheOutputAndNoCopyStays) {
  const auto folder = DriveWithFolder('C');
  WriteHandOffFiles(folder);
  const fs::path output = home_ / "report.pdf";
  Put(output, "an older output");
  Put(fs::path(folder) / "tmp.pdf", "%PDF-1.4 the new one");
  // The move replaces the older output, removes tmp.pdf and leaves no ".part" file; a second call
  // has no tmp.pdf to take, throws ConversionError and leaves the output untouched.
  CopyConvertedPdf(output);
  EXPECT_EQ(Bytes(output), "%PDF-1.4 the new one");
  EXPECT_FALSE(fs::exists(fs::path(folder) / "tmp.pdf"));
  EXPECT_FALSE(fs::exists(output.string() + ".part"));
  // Nothing to take: the existing output stays as it was.
  EXPECT_THROW(CopyConvertedPdf(output), ConversionError);
  EXPECT_EQ(Bytes(output), "%PDF-1.4 the new one");
}

TEST_F(HandOffTest, ReadsFromTheFirstDriveAndWritesToTheLast) {
  const auto on_c = DriveWithFolder('C');
  const auto on_d = DriveWithFolder('D');
  const auto on_g = DriveWithFolder('G');
  WriteHandOffFiles(on_c);
  WriteHandOffFiles(on_d);
  // Reading finds config.dat on the first drive (C), while writing chooses the last drive that has
  // a hand-off folder (G), even though G holds no files yet.
  EXPECT_EQ(FindHandOffFolder(), on_c);
  EXPECT_EQ(LocateHandOffFolderForWriting(), on_g);  // G counts for writing only
  fs::remove(fs::path(on_c) / "config.dat");
  fs::remove(fs::path(on_d) / "config.dat");
  WriteHandOffFiles(on_g);
  // With config.dat only on G, reading finds no folder, and SetOutputFolder throws
  // ConversionError.
  EXPECT_EQ(FindHandOffFolder(), "");
  EXPECT_THROW(SetOutputFolder("/x"), ConversionError);
}

TEST_F(HandOffTest, AnAnswerIsTakenOnceAndResetToTwo) {
  const auto folder = DriveWithFolder('C');
  WriteHandOffFiles(folder);
  const fs::path result = fs::path(folder) / "ProcessResult.dat";
  // The fresh answer file reads "2", and so does a missing one, as checked further down.
  EXPECT_EQ(ReadPrinterResult(), "2");

  struct Case {
    const char* file;
    bool succeeded;
  };
  // Answers are trimmed, so " 0 " counts as 0; 0 means success and 1 failure. Only the state
  // passed in is updated, its waiting flag is cleared, the file is reset to "2", and a second take
  // finds nothing.
  for (const Case& c : {Case{" 0 \r\n", true}, Case{"1\r\n", false}}) {
    Put(result, c.file);
    ConversionState waiting, other;  // the answer belongs to the conversion that takes it
    waiting.WaitingForPrinter = other.WaitingForPrinter = true;
    waiting.PrinterSucceeded = other.PrinterSucceeded = !c.succeeded;
    EXPECT_TRUE(TakePrinterAnswer(waiting));
    EXPECT_FALSE(waiting.WaitingForPrinter);
    EXPECT_EQ(waiting.PrinterSucceeded, c.succeeded);
    EXPECT_TRUE(other.WaitingForPrinter);
    EXPECT_EQ(other.PrinterSucceeded, !c.succeeded);
    EXPECT_EQ(Bytes(result), "2\r\n");
    EXPECT_FALSE(TakePrinterAnswer(waiting));
  }
  fs::remove(result);
  EXPECT_EQ(ReadPrinterResult(), "2");

  const auto log = platform::DiagnosticLogFolder();
  // The diagnostic log goes to the hand-off folder on C.
  EXPECT_EQ(log, fs::path(folder));
}

// The wait before a look at the answer ends when the converter writes it (under a temporary name,
// then renamed), and leaves the answer for ReadPrinterResult to take.
TEST_F(HandOffTest, WaitingForTheAnswerEndsWhenTheConverterWritesIt) {
  const auto folder = DriveWithFolder('C');
  WriteHandOffFiles(folder);
  // While the answer is "2", a 20 ms wait times out and returns false.
  EXPECT_FALSE(WaitForPrinterAnswer(std::chrono::milliseconds(20)));

  const auto started = std::chrono::steady_clock::now();
  // A thread writes "0" after 50 ms, and the wait must return well before its 60 s limit.
  std::thread converter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteHandOffLines(fs::path(folder) / "ProcessResult.dat", {"0"});
  });
  const bool answered = WaitForPrinterAnswer(std::chrono::seconds(60));
  converter.join();
  EXPECT_TRUE(answered);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  // Waiting does not consume the answer; ReadPrinterResult takes it, and after that a short wait
  // times out again.
  EXPECT_TRUE(WaitForPrinterAnswer(std::chrono::seconds(60)));  // already there: no wait
  EXPECT_EQ(ReadPrinterResult(), "0");
  EXPECT_FALSE(WaitForPrinterAnswer(std::chrono::milliseconds(20)));
}

TEST_F(HandOffTest, AnotherProductHoldingTheFolderIsNamed) {
  const auto folder = DriveWithFolder('C');
  // The second line of config.dat names the client: a foreign name is reported through the
  // pointer, while "VELTRANE" is recognized as ours regardless of case.
  Put(fs::path(folder) / "config.dat", "/opt/other/\r\nOtherPDF\r\n\r\n \r\n/tmp/\r\n");
  std::string client;
  EXPECT_TRUE(OtherClientHoldsFolder(&client));
  EXPECT_EQ(client, "OtherPDF");
  Put(fs::path(folder) / "config.dat", "/opt/v/\r\nVELTRANE\r\n\r\n \r\n/tmp/\r\n");
  EXPECT_FALSE(OtherClientHoldsFolder());
}

TEST_F(HandOffTest, PrinterTableAndDefaultPrinter) {
  // Printer names compare without regard to case, AddPrinter creates the spool folder, and
  // RemovePrinter succeeds once and returns false the second time.
  EXPECT_FALSE(platform::PrinterInstalled("KORA WRITER"));
  platform::AddPrinter({"KORA WRITER", "KoraWriter", "KoraWriter:", home_ / "spool", "/bin/true"});
  platform::AddPrinter({"Office Laser", "PCL", "lp0:", home_ / "laser", "/bin/true"});
  EXPECT_TRUE(platform::PrinterInstalled("kora writer"));
  EXPECT_EQ(platform::InstalledPrinters().size(), 2u);
  EXPECT_TRUE(fs::is_directory(home_ / "spool"));
  // With the printer already installed, InstallPrinterIfMissing returns false.
  EXPECT_FALSE(InstallPrinterIfMissing());
  EXPECT_TRUE(platform::RemovePrinter("Kora Writer"));
  EXPECT_FALSE(platform::RemovePrinter("Kora Writer"));
  EXPECT_EQ(platform::InstalledPrinters().size(), 1u);

  // No default printer: the fallback entry is remembered and written back as it stands.
  RememberDefaultPrinter();
  EXPECT_EQ(SavedDefaultPrinter, kFallbackDevice);
  RestoreDefaultPrinter();
  EXPECT_EQ(platform::DefaultPrinterDevice(), kFallbackDevice);

  // The [windows] device line holds name, driver and port; only the name is remembered, and
  // restoring writes "Office Laser, ," while every other line of win.ini stays byte for byte.
  Put(platform::WinIniPath(), "[fonts]\r\nx=1\r\n[windows]\r\nload=\r\ndevice=Office Laser,PCL,lp0:\r\n[ports]\r\n");
  RememberDefaultPrinter();
  EXPECT_EQ(SavedDefaultPrinter, "Office Laser");
  platform::SetDefaultPrinterDevice("KORA WRITER,KoraWriter,KoraWriter:");
  RestoreDefaultPrinter();
  EXPECT_EQ(Bytes(platform::WinIniPath()),
            "[fonts]\r\nx=1\r\n[windows]\r\nload=\r\ndevice=Office Laser, ,\r\n[ports]\r\n");
}

TEST_F(HandOffTest, GhostscriptFromTheRegistryBeforePath) {
  // Without registry entries, the prefix is the parent of the bin folder that holds gs on PATH,
  // with a trailing slash.
  EXPECT_EQ(FindGhostscript(), "/usr/");  // gs on PATH is /usr/bin/gs here

  // The registry path wins over PATH: a gs must exist in GS_DLL's folder, and the parent of that
  // folder becomes the prefix.
  const fs::path bin = home_ / "gs10" / "bin";
  Put(bin / "gs", "#!/bin/sh\n");
  fs::permissions(bin / "gs", fs::perms::owner_all);
  platform::Registry registry(platform::Hive::LocalMachine);
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\GPL Ghostscript\\9.50", true));
  registry.WriteString("GS_DLL", (bin / "libgs.so").string());
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\GPL Ghostscript\\9.99", true));
  registry.WriteString("GS_DLL", "/nowhere/libgs.so");  // tried first (last as text), no gs: skipped
  EXPECT_EQ(FindGhostscript(), (home_ / "gs10").string() + "/");
}

// Page type 0 selects all pages, 1 odd pages and 2 even pages. A range's end is clipped to the
// page count (3 to 99 over 4 pages gives "3-4"), an unrestricted all-pages selection gives empty
// text, a run gives "a-b", and a parity selection gives a comma list.
TEST(PrintSelection, PagesForRangeAndParity) {
  struct Case {
    int pages, type;
    bool range;
    int from, to;
    std::string text;
  };
  const Case cases[] = {
      {9, 0, false, 3, 5, ""},  {9, 0, true, 3, 5, "3-5"},     {9, 1, false, 1, 1, "1,3,5,7,9"},
      {6, 2, false, 1, 1, "2,4,6"}, {9, 2, true, 2, 7, "2,4,6"}, {4, 0, true, 3, 99, "3-4"},
      {9, 7, true, 1, 2, "1-2"},  // an unknown page type prints all pages of the range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageListText(PagesToPrint(c.pages, c.type, c.range, c.from, c.to)), c.text)
        << c.pages << " " << c.type << " " << c.from << "-" << c.to;
  }
  // Throws when nothing is left to print: no even page in a one-page document, a start past the
  // last page, or a start after the end.
  EXPECT_THROW(PagesToPrint(1, 2, false, 1, 1), ConversionError);  // no even page
  EXPECT_THROW(PagesToPrint(5, 0, true, 6, 9), ConversionError);
  EXPECT_THROW(PagesToPrint(5, 0, true, 4, 2), ConversionError);
}

}  // namespace
}  // namespace veltrane::convert
