// `veltrane IN OUT` end to end: the real word processor, the real virtual printer and converter,
// and the PDF judged by qpdf and poppler. Each test has its own VELTRANE_HOME.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <set>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "postprocess/page_number.h"
#include "postprocess/security.h"
#include "tests/support/command_output.h"

namespace fs = std::filesystem;

namespace {

// Built programs are looked up here: `veltrane` and `printerconfig` are run from this folder and
// the repaired printer table is expected to name `KoraConvertToPDF` in it.
const fs::path kBin = VELTRANE_BIN_DIR;
// Sample documents read by the tests (report.docx, memo.rtf); nothing is written here.
const fs::path kDemo = fs::path(VELTRANE_SOURCE_DIR) / "demo";

using Result = veltrane::testing::CommandResult;
using veltrane::testing::ShellQuote;

// Runs a shell command line; stdout and stderr together.
Result Shell(const std::string& command) { return veltrane::testing::RunCommand(command + " 2>&1"); }

// True only when every external tool answers to `command -v` and both built programs exist, so
// SetUp can skip rather than fail on a machine without them.
bool ToolsPresent() {
  for (const char* tool : {"soffice", "gs", "qpdf", "pdfinfo", "pdftotext", "pdftohtml"})
    if (Shell(std::string("command -v ") + tool).code != 0) return false;
  return fs::exists(kBin / "veltrane") && fs::exists(kBin / "printerconfig");
}

class CommandLineConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns before any home is made, and TearDown then sees an empty `home_` and
    // removes nothing.
    if (!ToolsPresent()) GTEST_SKIP() << "needs LibreOffice, Ghostscript, qpdf, poppler and the built programs";
    // The process id and test name keep parallel runs and successive tests from sharing a home,
    // and the remove_all clears one left by an earlier crashed run of the same id.
    home_ = fs::temp_directory_path() / ("veltrane_office_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "out");
    // Everything below (registry values, printer table, converter state) is found through
    // VELTRANE_HOME, so it must be set before the printer is installed and before any value is
    // written.
    setenv("VELTRANE_HOME", home_.c_str(), 1);
    // The printer is installed fresh into each home; ReplaceConverter and the repair test rewrite
    // the table this step creates.
    ASSERT_EQ(Shell(ShellQuote((kBin / "printerconfig").string()) + " install").code, 0);
  }
  void TearDown() override {
    // Removes the home with the printer table, stored values and outputs, so no setting leaks into
    // the next test.
    if (!home_.empty()) fs::remove_all(home_);
    unsetenv("VELTRANE_HOME");
  }

  // Writes all DWORD values, then all string values, into one key under the current user; if the
  // key cannot be opened the ASSERT fails the test.
  static void SetValues(const std::string& key, const std::vector<std::pair<std::string, uint32_t>>& dwords,
                        const std::vector<std::pair<std::string, std::string>>& strings = {}) {
    veltrane::platform::Registry reg(veltrane::platform::Hive::CurrentUser);
    // ASSERT inside a void helper only returns from the helper, so a failed open leaves the caller
    // running with nothing written.
    ASSERT_TRUE(reg.OpenKey(key, true));
    for (const auto& [name, value] : dwords) reg.WriteDWord(name, value);
    for (const auto& [name, value] : strings) reg.WriteString(name, value);
  }
  // Runs `veltrane IN OUT` and returns its exit code; the combined output is kept in
  // `last_output_` so failed expectations can print it.
  int Convert(const fs::path& in, const fs::path& out) {
    const Result r = Shell(ShellQuote((kBin / "veltrane").string()) + " " + ShellQuote(in.string()) + " " + ShellQuote(out.string()));
    last_output_ = r.out;
    return r.code;
  }
  // Output of a helper tool, with its exit code dropped.
  std::string Tool(const std::string& command_line) { return Shell(command_line).out; }

  fs::path home_;
  // Holds the output of the most recent Convert only; each call overwrites it.
  std::string last_output_;
};

// Key of the conversion settings (bookmarks, timeout) that the tests set before converting.
constexpr const char* kSetting = "Software\\tarnwick-works\\Quillet\\Setting";
// Key of the document properties that replace the ones the printer would write.
constexpr const char* kProperties = "Software\\tarnwick3d\\Quillet\\Properties";

TEST_F(CommandLineConvert, HeadingsBecomeBookmarksAndPropertiesReplaceThePrintersOwn) {
  // Turns bookmarks on down to heading level 3; the outline checked below nests exactly three
  // levels deep.
  SetValues(kSetting, {{"hBookmarkEanbled", 1}, {"hBookmarkLevel", 3}});
  SetValues(kProperties, {}, {{"Title", "Quarterly report"}, {"Subject", "Operations"},
                              {"Author", "Office staff"}, {"Keywords", "archive, forms"}});
  const fs::path out = home_ / "out" / "report.pdf";
  // Exit code 8 is what every successful conversion in these tests returns.
  ASSERT_EQ(Convert(kDemo / "report.docx", out), 8) << last_output_;

  EXPECT_EQ(Shell("qpdf --check " + ShellQuote(out.string())).code, 0);
  EXPECT_NE(Tool("pdftotext " + ShellQuote(out.string()) + " -").find("steering group"), std::string::npos);

  const std::string info = Tool("pdfinfo " + ShellQuote(out.string()));
  // pdfinfo pads each label to a fixed column, so the searched lines carry that padding; this
  // document comes out as six pages.
  EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
  // The newline after "Veltrane" pins Creator to exactly that value, while the space after the
  // Producer value lets anything follow it.
  for (const char* line : {"Title:           Quarterly report", "Subject:         Operations",
                           "Author:          Office staff", "Keywords:        archive, forms",
                           "Creator:         Veltrane\n", "Producer:        Veltrane "})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

  // Poppler's outline, with nesting and target pages.
  const std::string xml = Tool("pdftohtml -xml -i -q -stdout " + ShellQuote(out.string()));
  // Everything before poppler's first <outline> tag is page content and is cut off.
  const auto outline = xml.substr(xml.find("<outline>"));
  const std::string expected =
      "<outline>\n<item page=\"1\">Overview</item>\n<outline>\n<item page=\"1\">Purpose</item>\n"
      "<outline>\n<item page=\"1\">Audience</item>\n</outline>\n</outline>\n"
      "<item page=\"2\">Operations</item>\n";
  // Only the start of the outline is compared literally, which fixes the nesting of the first
  // headings; the later items are only looked for anywhere.
  EXPECT_EQ(outline.substr(0, expected.size()), expected) << outline;
  for (const char* item : {"<item page=\"2\">Equipment</item>", "<item page=\"3\">Budget</item>",
                           "<item page=\"4\">Risks</item>", "<item page=\"5\">Milestones</item>",
                           "<item page=\"6\">Appendix</item>"})
    EXPECT_NE(outline.find(item), std::string::npos) << item;
}

TEST_F(CommandLineConvert, EmptyPropertiesClearTheDocumentsOwnTitle) {
  // Empty strings are stored rather than left out, and the test expects them to blank the
  // document's own title instead of being ignored.
  SetValues(kProperties, {}, {{"Title", ""}, {"Subject", ""}, {"Author", ""}, {"Keywords", ""}});
  const fs::path out = home_ / "out" / "report.pdf";
  ASSERT_EQ(Convert(kDemo / "report.docx", out), 8) << last_output_;
  const std::string info = Tool("pdfinfo " + ShellQuote(out.string()));
  // The title found inside report.docx must not reach the PDF.
  EXPECT_EQ(info.find("Quarterly Operations Report"), std::string::npos) << info;
  // Creator is still filled in when every property is empty.
  EXPECT_NE(info.find("Creator:         Veltrane"), std::string::npos) << info;
}

// Both groups are saved through their own classes, so the values reach storage in whatever form
// those classes write.
TEST_F(CommandLineConvert, PageNumbersAndSecurityFromTheirGroupsReachThePdf) {
  veltrane::postprocess::TPageNumber numbers;
  numbers.Enabled = true;
  numbers.Prefix = "Sheet ";
  // With an offset of 11 the first page reads "Sheet 11"; the report has six pages, so the last
  // reads 11 + 6 - 1 = "Sheet 16", the two numbers checked below.
  numbers.Offset = 11;
  ASSERT_TRUE(numbers.SaveToRegistry());
  veltrane::postprocess::TPDFSecurity security;
  security.SecurityOn = true;
  security.OpenPasswordOn = true;
  security.OpenPassword = "open sesame";
  security.PermissionsOn = true;
  security.PermissionsPassword = "keeper";
  // A print permission of 0 must forbid printing at both resolutions, the two lines looked for in
  // qpdf's report.
  security.PrintAllow = 0;
  ASSERT_TRUE(security.SaveToRegistry());

  const fs::path out = home_ / "out" / "report.pdf";
  ASSERT_EQ(Convert(kDemo / "report.docx", out), 8) << last_output_;
  const std::string file = ShellQuote(out.string());
  // A non-zero pdfinfo exit here shows the open password is enforced.
  EXPECT_NE(Shell("pdfinfo " + file).code, 0) << "opens without the password";
  EXPECT_EQ(Shell("qpdf --check --password='open sesame' " + file).code, 0);

  // Permissions can only be read once the file is opened with its open password.
  const std::string encryption = Tool("qpdf --show-encryption --password='open sesame' " + file);
  for (const char* line : {"print low resolution: not allowed", "print high resolution: not allowed"})
    EXPECT_NE(encryption.find(line), std::string::npos) << line << "\n" << encryption;

  // Numbering starts at the offset on the first page and the document text stays.
  const std::string text = Tool("pdftotext -upw 'open sesame' " + file + " -");
  for (const char* number : {"Sheet 11", "Sheet 16"})
    EXPECT_NE(text.find(number), std::string::npos) << number;
  EXPECT_NE(text.find("steering group"), std::string::npos);
}

// Headings in other scripts reach the bookmarks, and a title outside Latin-1 the document
// information, with every character (mutool reads the outline, poppler the information).
TEST_F(CommandLineConvert, HeadingsAndTitleInOtherScriptsReadBackExactly) {
  // Headings in several scripts plus one Latin line with an accented letter and a dash; each must
  // come back as written.
  const std::vector<std::string> titles = {"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",
                                           "\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0440\u0430\u0437\u0434\u0435\u043B",
                                           "\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                                           "\u4E2D\u6587\u6807\u9898",
                                           "Caf\u00E9 \u2013 plain"};
  std::string body;
  // Each title becomes a level-1 heading followed by a body paragraph, giving one bookmark per
  // title.
  for (const std::string& title : titles)
    body += "<text:h text:outline-level=\"1\">" + title + "</text:h><text:p>Body text.</text:p>\n";
  // A flat OpenDocument text file is written by hand so the headings' outline levels are exact.
  std::ofstream(home_ / "scripts.fodt")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n<office:body><office:text>\n"
      << body << "</office:text></office:body></office:document>\n";
  // The word processor itself makes the .docx, with a profile of its own.
  ASSERT_EQ(Shell("soffice --headless -env:UserInstallation=" + ShellQuote("file://" + (home_ / "lo").string()) +
                  " --convert-to docx --outdir " + ShellQuote(home_.string()) + " " +
                  ShellQuote((home_ / "scripts.fodt").string())).code, 0);
  // soffice names its output after the input with a .docx extension in the --outdir folder.
  ASSERT_TRUE(fs::exists(home_ / "scripts.docx"));
  // A title outside Latin-1, checked in the document information.
  const std::string cyrillic_title = "\u0413\u043E\u0434\u043E\u0432\u043E\u0439 \u043E\u0442\u0447\u0451\u0442";
  SetValues(kSetting, {{"hBookmarkEanbled", 1}, {"hBookmarkLevel", 3}});
  // The other properties are stored empty so only the title is compared.
  SetValues(kProperties, {}, {{"Title", cyrillic_title}, {"Subject", ""}, {"Author", ""}, {"Keywords", ""}});

  const fs::path out = home_ / "out" / "scripts.pdf";
  ASSERT_EQ(Convert(home_ / "scripts.docx", out), 8) << last_output_;
  // mutool prints each bookmark title in double quotes, which is how every title is matched below.
  const std::string outline = Tool("mutool show " + ShellQuote(out.string()) + " outline");
  for (const std::string& title : titles)
    EXPECT_NE(outline.find("\"" + title + "\""), std::string::npos) << title << "\n" << outline;
  // A '?' anywhere in the outline counts as a failure.
  EXPECT_EQ(outline.find('?'), std::string::npos) << outline;
  const std::string info = Tool("pdfinfo " + ShellQuote(out.string()));
  // The trailing newline makes the title match exactly.
  EXPECT_NE(info.find("Title:           " + cyrillic_title + "\n"), std::string::npos) << info;
}

// A stored password that does not decode fails the conversion with a message, and no
// unprotected file stands where a protected one was asked for.
TEST_F(CommandLineConvert, UndecodablePasswordFailsWithoutOutput) {
  veltrane::postprocess::TPDFSecurity security;
  security.SecurityOn = true;
  security.OpenPasswordOn = true;
  security.OpenPassword = "open sesame";
  // The password is first saved properly so that security is on and an open password is required.
  ASSERT_TRUE(security.SaveToRegistry());
  // Overwriting only the stored password with plain text leaves the settings asking for protection
  // while the password cannot be decoded.
  SetValues(veltrane::postprocess::kSecurityKey, {}, {{"OpenPassword", "typed in by hand"}});
  const fs::path out = home_ / "out" / "memo.pdf";
  const int code = Convert(kDemo / "memo.rtf", out);
  // Any failing code except 8 passes; the message and the missing file carry the check.
  EXPECT_NE(code, 0);
  EXPECT_NE(code, 8);
  EXPECT_NE(last_output_.find("password cannot be decoded"), std::string::npos) << last_output_;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CommandLineConvert, RefusedArgumentsAndUnreadableDocuments) {
  // Plain text under a name with an extension veltrane refuses.
  std::ofstream(home_ / "drawing.odt") << "not a document we take";
  // Starts like a zip archive but is cut short, so it cannot be read as a document.
  std::ofstream(home_ / "garbage.docx", std::ios::binary) << "PK\x03\x04 truncated";
  struct Case {
    fs::path in, out;
    int code;
  };
  // Each case fails with its own exit code and must leave no output; the first pairs a missing
  // input with a .txt output and expects 2, not the 6 that the last case gets for the .txt output
  // alone, so a missing input is reported before the output's type.
  const Case cases[] = {
      {home_ / "missing.docx", home_ / "out" / "a.txt", 2},
      {kDemo / "memo.rtf", home_ / "nowhere" / "a.pdf", 3},
      {home_ / "drawing.odt", home_ / "out" / "a.pdf", 5},
      {home_ / "garbage.docx", home_ / "out" / "a.pdf", 5},
      {kDemo / "memo.rtf", home_ / "out" / "a.txt", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.in, c.out), c.code) << c.in << " -> " << c.out << "\n" << last_output_;
    // Output is checked even where the folder is missing, for the case whose code is 3.
    EXPECT_FALSE(fs::exists(c.out)) << c.out;
  }
}

TEST_F(CommandLineConvert, ContentOfAnotherKindFailsAndLeavesTheOutputAlone) {
  // A 1x1 picture, and plain text, under word-processor names.
  const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53,
      0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
      0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
      0x44, 0xAE, 0x42, 0x60, 0x82};
  // The bytes are written raw in binary mode, so nothing is changed by line-end handling.
  std::ofstream(home_ / "a.docx", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  std::ofstream(home_ / "notes.doc", std::ios::binary) << "Plain notes, no document\r\n";
  const fs::path out = home_ / "out" / "a.pdf";
  const std::string existing = "%PDF-1.4 an earlier output\n";
  for (const char* name : {"a.docx", "notes.doc"}) {
    // The earlier output is written again before each name, so each case shows on its own that a
    // failure leaves the existing file untouched.
    std::ofstream(out, std::ios::binary) << existing;
    // Both contents under word-processor names are expected to fail with 5, the same code the
    // unreadable documents get above.
    EXPECT_EQ(Convert(home_ / name, out), 5) << name << "\n" << last_output_;
    std::ifstream in(out, std::ios::binary);
    // The file must still hold exactly the bytes written before the conversion.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), existing) << name;
  }
}

TEST_F(CommandLineConvert, TextInTheEightBitCodePageKeepsItsLetters) {
  // Bytes above 0x7F with no UTF-8 structure; the escape is split before "e" so the hex escape
  // ends at the intended byte.
  std::ofstream(home_ / "legacy.txt", std::ios::binary) << "caf\xE9 na\xEFve Stra\xDF" "e \x80\r\n";
  const fs::path out = home_ / "out" / "legacy.pdf";
  ASSERT_EQ(Convert(home_ / "legacy.txt", out), 8) << last_output_;
  // The same letters must come out as UTF-8 in the extracted text, including the last byte, which
  // is taken to be in the code page's upper range.
  EXPECT_NE(Tool("pdftotext " + ShellQuote(out.string()) + " -").find("caf\xC3\xA9 na\xC3\xAFve Stra\xC3\x9F" "e \xE2\x82\xAC"),
            std::string::npos);
}

// Puts a stand-in converter behind "KORA WRITER": the word processor still prints for real.
void ReplaceConverter(const fs::path& home, const std::string& script_body) {
  // The script lives in the test home and is removed with it.
  const fs::path script = home / "converter.sh";
  std::ofstream(script) << "#!/bin/sh\n" << script_body << "\n";
  // Owner read, write and execute are all needed for the printer to run the script.
  fs::permissions(script, fs::perms::owner_all);
  const fs::path table = home / "state" / "printers";
  std::ifstream in(table);
  std::string line, text;
  while (std::getline(in, line)) text += line.substr(0, line.rfind('\t') + 1) + script.string() + "\n";
  in.close();
  // The file is rewritten only after the reading stream is closed.
  std::ofstream(table) << text;
}

TEST_F(CommandLineConvert, PrinterThatNeverAnswersOrFailsEndsWithoutOutput) {
  // hTimeout also bounds each call into the word processor: loading the document into a fresh
  // one takes seconds on a loaded machine.
  SetValues(kSetting, {{"hTimeout", 20}});
  const fs::path out = home_ / "out" / "memo.pdf";
  // The converter sleeps 30 seconds against a 20-second timeout, so the run must end with code 4
  // and no file.
  ReplaceConverter(home_, "sleep 30");
  EXPECT_EQ(Convert(kDemo / "memo.rtf", out), 4) << last_output_;
  EXPECT_FALSE(fs::exists(out));

  // In the script the dollar of $KORA is escaped inside double quotes, so the path keeps a literal
  // "$KORA" folder while $VELTRANE_HOME is expanded; the converter reports 1 and the run ends with
  // code 9.
  ReplaceConverter(home_, "printf '1\\r\\n' > \"$VELTRANE_HOME/drive_c/\\$KORA/tmp/ProcessResult.dat\"");
  // The timeout is raised so this case fails from the reported result, not from waiting.
  SetValues(kSetting, {{"hTimeout", 60}});
  EXPECT_EQ(Convert(kDemo / "memo.rtf", out), 9) << last_output_;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(CommandLineConvert, PrinterLeftByAMovedInstallationIsRepairedAndConverts) {
  // The table names the converter of a build folder that is gone.
  ReplaceConverter(home_, "exit 1");
  // Removing the script leaves the table naming a converter that does not exist.
  fs::remove(home_ / "converter.sh");
  const fs::path out = home_ / "out" / "memo.pdf";
  ASSERT_EQ(Convert(kDemo / "memo.rtf", out), 8) << last_output_;
  EXPECT_EQ(Shell("qpdf --check " + ShellQuote(out.string())).code, 0);
  EXPECT_NE(Tool("pdftotext " + ShellQuote(out.string()) + " -").find("moving the archive"), std::string::npos);
  // After repair the table names the built converter again.
  EXPECT_NE(Tool("cat " + ShellQuote((home_ / "state" / "printers").string())).find((kBin / "KoraConvertToPDF").string()),
            std::string::npos);
  // The repair must leave this note in the printer's log, naming the missing script.
  EXPECT_NE(Tool("cat " + ShellQuote((home_ / "drive_c" / "$KORA" / "tmp").string()) + "/tarnwick3d*.log")
                .find("Veltrane:-Printer KORA WRITER repaired: its converter " + (home_ / "converter.sh").string() + " is missing"),
            std::string::npos);
}

// Processes whose command line names `text` (the test's home: the word processor's profile, the
// converter's print job) that have not ended; a zombie has ended.
std::vector<std::string> LiveProcessesNaming(const std::string& text) {
  // Each entry is the process id followed by its command line with the NUL separators turned into
  // spaces.
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    // Only numeric entries of /proc are processes, and this test process itself is skipped because
    // its own command line could name the home.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
    std::ifstream cmdline_file(entry.path() / "cmdline"), stat_file(entry.path() / "stat");
    std::string cmdline((std::istreambuf_iterator<char>(cmdline_file)), std::istreambuf_iterator<char>());
    std::string stat;
    std::getline(stat_file, stat);
    // The state letter follows the last ") " of /proc/PID/stat; searching from the right copes
    // with a command name that itself holds a parenthesis.
    const auto state = stat.rfind(") ");
    // A process that ended between listing and reading has an empty cmdline and is skipped by the
    // find.
    if (cmdline.find(text) == std::string::npos || (state != std::string::npos && stat[state + 2] == 'Z')) continue;
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    found.push_back(pid + " " + cmdline);
  }
  return found;
}

// The word processor's sockets and temporary folders that are in the system's temporary folder.
std::set<std::string> OfficeLeftoversInTmp() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename();
    // Names beginning "OSL_PIPE_", or beginning "lu" and ending ".tmp" with more than six
    // characters in all.
    if (name.rfind("OSL_PIPE_", 0) == 0 || (name.rfind("lu", 0) == 0 && name.size() > 6 && name.substr(name.size() - 4) == ".tmp"))
      names.insert(name);
  }
  return names;
}

// Until a file whose name holds `text` is removed from the folder `events` watches (IN_DELETE), or
// `limit` has passed.
bool WaitForRemoval(int events, const std::string& text, std::chrono::seconds limit) {
  // The limit is turned into one deadline, so repeated polls never wait longer than asked in
  // total.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The buffer is aligned for inotify_event so the casts below read whole events.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    // The descriptor is non-blocking: read returns -1 once drained and the loop falls through to
    // wait.
    for (ssize_t n; (n = read(events, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Each record is the fixed header followed by `len` bytes of name, so this steps to the
        // next one.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // Events without a name (about the folder itself) are skipped.
        if (event->len > 0 && std::string(event->name).find(text) != std::string::npos) return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{events, POLLIN, 0};
    // The return value is ignored: on a timeout the next pass finds the deadline reached and
    // returns false.
    poll(&ready, 1, static_cast<int>(left.count()));
  }
}

TEST_F(CommandLineConvert, StoppedOrKilledConversionLeavesNoProcessAndNoFileBehind) {
  // Long enough to be stopped while the word processor lays it out.
  {
    std::ofstream text(home_ / "long.txt");
    for (int i = 0; i < 40000; ++i) text << "Line " << i << " of a long plain text that keeps the word processor busy.\n";
  }
  // The pipe of a conversion killed while its word processor was starting: the next start on
  // this machine removes it.
  const pid_t dead = fork();
  // The child exits at once so its pid names a conversion that is no longer running.
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  // The pipe name has the pattern this test expects veltrane to use, with the dead pid in it.
  const fs::path stale = fs::path("/tmp") / ("OSL_PIPE_" + std::to_string(getuid()) + "_veltrane_" + std::to_string(dead) + "_0_0");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf cuts the path to sun_path's size and always ends it with a NUL.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing the socket leaves its file in /tmp, which stands for the pipe a killed conversion left
  // behind.
  close(listener);

  const fs::path out = home_ / "out" / "long.pdf";
  // SIGTERM first, then SIGKILL, each on a fresh run with the same output path.
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    // What is in /tmp before the run, so only new leftovers count below.
    const auto before = OfficeLeftoversInTmp();
    // The pipe lives for moments only: its removal is read from the folder's events, not looked for.
    const int tmp_events = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(tmp_events, 0);
    ASSERT_GE(inotify_add_watch(tmp_events, "/tmp", IN_DELETE), 0);
    const pid_t veltrane = fork();
    ASSERT_GE(veltrane, 0);
    if (veltrane == 0) {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      execl((kBin / "veltrane").c_str(), "veltrane", (home_ / "long.txt").c_str(), out.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Stopped once the word processor is connected (its pipe has come and gone again) and has
    // had a moment with the document. Before that, a kill can leave the pipes in /tmp.
    const std::string our_pipe = "_veltrane_" + std::to_string(veltrane) + "_";
    // Removal of this run's pipe is the sign that its word processor has connected.
    const bool connected = WaitForRemoval(tmp_events, our_pipe, std::chrono::seconds(600));
    close(tmp_events);
    bool office_seen = false;
    // The word processor must be alive and its command line must name the home.
    for (const auto& p : LiveProcessesNaming(home_.string())) office_seen = office_seen || p.find("soffice") != std::string::npos;
    ASSERT_TRUE(office_seen && connected) << "the word processor did not start";
    usleep(300000);
    // WNOHANG returns 0 while the child is still running, so the signal lands in a live
    // conversion.
    ASSERT_EQ(waitpid(veltrane, nullptr, WNOHANG), 0) << "the conversion ended before it could be stopped";
    kill(veltrane, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(veltrane, &status, 0), veltrane);
    // The child is veltrane itself (execl, no shell), so its status is the signal sent.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;

    // A killed parent's children get their signal at once; a loaded machine takes a while to end them.
    std::vector<std::string> left;
    // Polls every 20 ms for up to 60 seconds until no live process names the home.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !(left = LiveProcessesNaming(home_.string())).empty() && std::chrono::steady_clock::now() < deadline;)
      usleep(20000);
    EXPECT_TRUE(left.empty()) << "signal " << signal_number << " left running: " << left.front();
    std::vector<std::string> added;
    for (const auto& name : OfficeLeftoversInTmp()) {
      // Pipes of other programs' conversions running at the same time are not ours.
      const bool other_program = name.find("_veltrane_") != std::string::npos &&
                                 name.find("_veltrane_" + std::to_string(veltrane) + "_") == std::string::npos;
      // Only names new since the run started and not belonging to another program's conversion
      // count as left behind.
      if (!before.count(name) && !other_program) added.push_back(name);
    }
    EXPECT_TRUE(added.empty()) << "signal " << signal_number << " left /tmp/" << added.front();
    EXPECT_FALSE(fs::exists(out));
    // symlink_status does not follow the path, so the socket file is seen even though it is not a
    // regular file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
    // Its temporary files are removed when it is stopped (after a kill, by the next start).
    const fs::path office_temp = home_ / "state" / "office" / "profile-0" / "tmp";
    // Only the SIGTERM run checks the profile's temporary folder, since after SIGKILL it is
    // cleared by the next start.
    if (signal_number == SIGTERM) {
      EXPECT_FALSE(fs::exists(office_temp));
    }
  }
}

}  // namespace
