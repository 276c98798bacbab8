// End to end with the real word processor and Ghostscript: document -> word processor ->
// "KORA WRITER" -> converter -> "tmp.pdf", judged with qpdf and poppler.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "convert/conversion_state.h"
#include "convert/handoff.h"
#include "convert/office_supply.h"
#include "convert/print_job.h"
#include "convert/word_client.h"
#include "tests/convert/file_bytes.h"
#include "tests/support/command_output.h"
#include "tests/convert/office/test_documents.h"

namespace veltrane::convert {
namespace {

namespace fs = std::filesystem;
using test::Heading;

fs::path home;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Output of a command line (test tools only), errors included, with its exit status.
std::string Capture(const std::string& command, int* status = nullptr) {
  auto result = testing::RunCommand(command + " 2>&1");
  if (status) *status = result.code;
  return result.out;
}

class OfficeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-office-XXXXXX";
    home = mkdtemp(pattern);
    setenv("VELTRANE_HOME", home.c_str(), 1);
    int status = -1;
    Capture(Quote(fs::path(VELTRANE_BIN_DIR) / "printerconfig") + " install", &status);
    ASSERT_EQ(status, 0);
    const auto folder = HandOffFolderOnDrive('C');
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder);
    ASSERT_TRUE(PrepareHandOffFolder());
    fs::create_directories(home / "out");
    SetOutputFolder((home / "out").string());
  }
  void TearDown() override {
    ShutDownOffice();
    fs::remove_all(home);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// The tests' own conversion: its headings are those of the last document opened here.
ConversionState state;

// One document as the flows convert it; the PDF, or "" with the reason in `error`.
fs::path Convert(const fs::path& document, const WordOptions& options, const PrintSettings& print,
                 std::string* error) {
  const fs::path pdf = home / "out" / (document.stem().string() + ".pdf");
  return ConvertThroughPrinter(state, document, pdf, options, print, error) ? pdf : fs::path();
}

void ExpectValidPdf(const fs::path& pdf) {
  int status = -1;
  const auto report = Capture("qpdf --check " + Quote(pdf), &status);
  EXPECT_EQ(status, 0) << report;
}

std::string PdfText(const fs::path& pdf) { return Capture("pdftotext -layout " + Quote(pdf) + " -"); }

const std::vector<Heading> kHeadings = {
    {1, "Chapter One", 1},       {2, "Section One A", 1}, {3, "Detail R\xC3\xA9sum\xC3\xA9", 2},
    {1, "Chapter Two", 2},       {5, "Too Deep", 3},      {4, "Section Two A", 3},
};

fs::path MakeSource(const std::string& name, int pages, int fill = 0) {
  const fs::path source = home / (name + ".fodt");
  test::Put(source, test::FlatOdt(pages, kHeadings, "Body text of the quarterly report.", fill));
  return source;
}

TEST(OfficeConversion, EveryFormatPrintsThroughTheVirtualPrinter) {
  const fs::path source = MakeSource("headings", 3);
  struct Case {
    const char* extension;
    const char* filter;  // made by the word processor from the source; null: written by hand
    bool headings;
  };
  const Case cases[] = {
      {".docx", "MS Word 2007 XML", true}, {".doc", "MS Word 97", true},
      {".dot", "MS Word 97 Vorlage", true}, {".rtf", nullptr, false},
      {".txt", nullptr, false},            {".wri", nullptr, false},
  };
  const WordOptions options{.bookmarks = true, .bookmark_level = 3, .timeout_seconds = 60};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const fs::path document = home / (std::string("report") + c.extension);
    std::string marker = "PAGEMARK1";
    if (c.filter) {
      test::SaveAs(source, document, c.filter);
    } else if (std::string(c.extension) == ".rtf") {
      marker = "RichTextMarker";
      test::Put(document, test::RtfDocument("# Heading\\par RichTextMarker body"));
    } else if (std::string(c.extension) == ".txt") {
      marker = "PlainTextMarker";
      test::Put(document, "PlainTextMarker line one\r\nline two\r\n");
    } else {
      marker = "WriteMarker";
      test::Put(document, test::WriteDocument("WriteMarker in a Write document\r\n"));
    }
    std::string error;
    const fs::path pdf = Convert(document, options, {}, &error);
    ASSERT_FALSE(pdf.empty()) << error;
    ExpectValidPdf(pdf);
    EXPECT_NE(PdfText(pdf).find(marker), std::string::npos);
    // The word processor's PDF loads as it stands, so it passes the converter unchanged.
    EXPECT_NE(Capture("pdfinfo " + Quote(pdf)).find("LibreOffice"), std::string::npos);

    if (!c.headings) {
      EXPECT_EQ(state.OutlineCount, 0);
      continue;
    }
    // Levels below hBookmarkLevel + 2 = 5: the level-5 heading and body text stay out.
    ASSERT_EQ(state.OutlineCount, 5);
    const std::vector<TWordOutline> expected = {{1, "Chapter One", 0},
                                                {2, "Section One A", 0},
                                                {3, "Detail R\xC3\xA9sum\xC3\xA9", 1},  // UTF-8
                                                {1, "Chapter Two", 1},
                                                {4, "Section Two A", 2}};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(state.Outlines[i + 1].Level, expected[i].Level);
      EXPECT_EQ(state.Outlines[i + 1].Text, expected[i].Text);
      EXPECT_EQ(state.Outlines[i + 1].Page, expected[i].Page);
    }
    EXPECT_EQ(state.Outlines[0].Level, 0);
  }

  // Bookmarks off: nothing is collected, and the previous headings are cleared.
  std::string error;
  ASSERT_FALSE(Convert(home / "report.docx", WordOptions{}, {}, &error).empty()) << error;
  EXPECT_EQ(state.OutlineCount, 0);
  EXPECT_EQ(state.Outlines[1].Text, "");
}

TEST(OfficeConversion, PageRangesAndOddEvenPrintTheChosenPages) {
  const fs::path document = home / "five.docx";
  test::SaveAs(MakeSource("five", 5), document, "MS Word 2007 XML");
  struct Case {
    PrintSettings print;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {{0, 0, true, 3, 5}, {3, 4, 5}},
      {{1, 0, false, 1, 1}, {1, 3, 5}},
      {{2, 0, false, 1, 1}, {2, 4}},
      {{2, 0, true, 2, 3}, {2}},
      {{0, 0, false, 3, 5}, {1, 2, 3, 4, 5}},  // no range: the page values do not count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pages));
    std::string error;
    const fs::path pdf = Convert(document, WordOptions{}, c.print, &error);
    ASSERT_FALSE(pdf.empty()) << error;
    ExpectValidPdf(pdf);
    const std::string text = PdfText(pdf);
    for (int page = 1; page <= 5; ++page) {
      const bool wanted = std::find(c.pages.begin(), c.pages.end(), page) != c.pages.end();
      EXPECT_EQ(text.find("PAGEMARK" + std::to_string(page)) != std::string::npos, wanted) << page;
    }
    EXPECT_NE(Capture("pdfinfo " + Quote(pdf)).find("Pages:           " + std::to_string(c.pages.size())),
              std::string::npos);
  }
  // A selection without pages fails the document instead of printing everything.
  std::string error;
  EXPECT_TRUE(Convert(document, WordOptions{}, {0, 0, true, 7, 9}, &error).empty());
}

// The content decides the format, not the name; comments (with change tracking on) never stop the
// open and never reach the page.
TEST(OfficeConversion, MisnamedDocumentsAndCommentedOnesConvert) {
  const fs::path commented_source = home / "commented.fodt";
  std::string xml = test::FlatOdt(2, kHeadings, "Body text of the quarterly report.");
  const std::string comment =
      "<text:p text:style-name=\"Standard\">ReviewedMarker<office:annotation>"
      "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Reviewer</dc:creator>"
      "<text:p>CommentOnlyMarker</text:p></office:annotation> text</text:p>\n";
  xml.replace(xml.find("<office:text>") + 13, 0,
              "\n<text:tracked-changes text:track-changes=\"true\"/>\n" + comment);
  test::Put(commented_source, xml);
  const fs::path commented_docx = home / "commented.docx";
  test::SaveAs(commented_source, commented_docx, "MS Word 2007 XML");
  const fs::path commented_doc = home / "commented-binary.doc";
  test::SaveAs(commented_source, commented_doc, "MS Word 97");
  const fs::path rtf_as_doc = home / "rich-text.doc";
  test::Put(rtf_as_doc, test::RtfDocument("RichInDocMarker body"));
  const fs::path text_as_dot = home / "plain-text.dot";
  test::Put(text_as_dot, "PlainInDotMarker line\r\n");

  const WordOptions options{.bookmarks = true, .bookmark_level = 3, .timeout_seconds = 60};
  const std::pair<fs::path, const char*> cases[] = {{commented_docx, "ReviewedMarker"},
                                                    {commented_doc, "ReviewedMarker"},
                                                    {rtf_as_doc, "RichInDocMarker"}};
  for (const auto& [document, marker] : cases) {
    SCOPED_TRACE(document.filename().string());
    std::string error;
    const fs::path pdf = Convert(document, options, {}, &error);
    ASSERT_FALSE(pdf.empty()) << error;
    ExpectValidPdf(pdf);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(marker), std::string::npos);
    EXPECT_EQ(text.find("CommentOnlyMarker"), std::string::npos);
  }
  // Plain text is not a template: it fails the open instead of becoming a PDF of its bytes.
  std::string error;
  EXPECT_TRUE(Convert(text_as_dot, options, {}, &error).empty());
  EXPECT_NE(error.find("plain text"), std::string::npos) << error;
  // The headings of the commented document (the four on its two pages) are still collected.
  ASSERT_FALSE(Convert(commented_docx, options, {}, &error).empty()) << error;
  EXPECT_EQ(state.OutlineCount, 4);
}

TEST(OfficeConversion, DamagedAndEncryptedDocumentsFailTheOpen) {
  const fs::path source = MakeSource("secret", 1);
  const fs::path good = home / "good.docx";
  test::SaveAs(source, good, "MS Word 2007 XML");
  const fs::path encrypted = home / "encrypted.docx";
  test::SaveAs(source, encrypted, "MS Word 2007 XML", "letmein");
  std::ifstream in(encrypted, std::ios::binary);
  std::string magic(4, '\0');
  in.read(magic.data(), 4);
  ASSERT_EQ(magic, "\xD0\xCF\x11\xE0");  // an encrypted package, not a plain zip

  const std::string bytes = test::Bytes(good);
  const fs::path truncated = home / "truncated.docx";
  test::Put(truncated, bytes.substr(0, bytes.size() / 2));

  const fs::path text_as_docx = home / "notes.docx";
  test::Put(text_as_docx, "Plain text behind a Word name.\n");

  // Each fails alone: the word processor that refused it converts the next document.
  std::string error;
  ASSERT_TRUE(OpenInWordProcessor(good.string(), false, WordOptions{}, state, &error)) << error;
  const pid_t group = CurrentWordObject()->process_group();
  FreeWordObject();
  for (const auto& bad : {truncated, encrypted, text_as_docx}) {
    SCOPED_TRACE(bad.filename().string());
    EXPECT_TRUE(Convert(bad, WordOptions{.timeout_seconds = 60}, {}, &error).empty());
    EXPECT_FALSE(error.empty());
  }
  ASSERT_TRUE(OpenInWordProcessor(good.string(), false, WordOptions{}, state, &error)) << error;
  EXPECT_EQ(CurrentWordObject()->process_group(), group);
  FreeWordObject();
  EXPECT_FALSE(Convert(good, WordOptions{}, {}, &error).empty()) << error;
}

// The last document of a process ends its word processor at once; nothing of it stays behind,
// and the next document gets a fresh one.
// Conversions side by side each take a word processor of their own, on a profile of its own, and
// both are kept for the next documents.
TEST(OfficeConversion, ConversionsSideBySideTakeAWordProcessorEach) {
  ShutDownOffice();
  std::unique_ptr<OfficeInstance> first, second;
  std::thread other([&] { second = TakeOffice(std::chrono::seconds(60)); });
  first = TakeOffice(std::chrono::seconds(60));
  other.join();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(second->Running());
  auto profile_of = [](pid_t leader) {
    const auto line = test::Bytes("/proc/" + std::to_string(leader) + "/cmdline");
    const auto at = line.find("UserInstallation=");
    return at == std::string::npos ? std::string() : line.substr(at, line.find('\0', at) - at);
  };
  const std::set<pid_t> groups = {first->process_group(), second->process_group()};
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_FALSE(profile_of(first->process_group()).empty());
  EXPECT_NE(profile_of(first->process_group()), profile_of(second->process_group()));
  GiveBackOffice(std::move(first));
  GiveBackOffice(std::move(second));
  first = TakeOffice(std::chrono::seconds(60));
  second = TakeOffice(std::chrono::seconds(60));
  EXPECT_EQ((std::set<pid_t>{first->process_group(), second->process_group()}), groups);
  GiveBackOffice(std::move(first));
  GiveBackOffice(std::move(second));
  ShutDownOffice();
}

// Two conversions side by side, each on a thread of its own with its own hand-off folder: each
// gets its own document's PDF, and ending one's converters leaves the other's alone.
TEST(OfficeConversion, ConversionsSideBySideEachGetTheirOwnPdf) {
  const std::vector<std::string> markers = {"LEFTSIDEMARK", "RIGHTSIDEMARK"};
  std::vector<std::string> errors(2);
  std::vector<int> converted(2, 0);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < 2; ++k) {
    const fs::path document = home / ("side" + std::to_string(k) + ".rtf");
    std::ofstream(document, std::ios::binary) << test::RtfDocument(markers[k]);
    threads.emplace_back([&, k, document] {
      ConversionState own;
      own.HandOff = PrepareOwnHandOffFolder("job-" + std::to_string(k + 1));
      converted[k] = ConvertThroughPrinter(own, document, home / "out" / ("side" + std::to_string(k) + ".pdf"),
                                           WordOptions{}, PrintSettings{}, &errors[k]);
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(converted[k]) << errors[k];
    const fs::path pdf = home / "out" / ("side" + std::to_string(k) + ".pdf");
    ExpectValidPdf(pdf);
    const auto text = Capture("pdftotext " + Quote(pdf) + " -");
    EXPECT_NE(text.find(markers[k]), std::string::npos) << text;
    EXPECT_EQ(text.find(markers[1 - k]), std::string::npos) << text;
  }
  ShutDownOffice();
}

TEST(OfficeConversion, EndingTheWordProcessorLeavesNothingRunning) {
  const fs::path document = home / "ending.docx";
  test::SaveAs(MakeSource("ending", 2), document, "MS Word 2007 XML");
  std::string error;
  ASSERT_TRUE(OpenInWordProcessor(document.string(), false, WordOptions{}, state, &error)) << error;
  const pid_t group = CurrentWordObject()->process_group();
  ASSERT_GT(group, 1);
  EndWordObject();
  EXPECT_EQ(CurrentWordObject(), nullptr);
  // Killed processes linger as zombies until their new parent reaps them, on a loaded machine a while.
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);

  const fs::path pdf = Convert(document, WordOptions{}, {}, &error);
  ASSERT_FALSE(pdf.empty()) << error;
  ExpectValidPdf(pdf);
}

TEST(OfficeConversion, AWordProcessorThatDiesOrHangsFailsOnlyItsDocument) {
  const fs::path big = MakeSource("big", 300, 12);
  const fs::path small = home / "small.docx";
  test::SaveAs(MakeSource("small", 1), small, "MS Word 2007 XML");

  for (const bool hang : {false, true}) {
    SCOPED_TRACE(hang ? "hung" : "killed");
    // Killed while it prints a long document; or stopped, which the watchdog must notice.
    const WordOptions options{.timeout_seconds = hang ? 3 : 60};
    std::string error;
    ASSERT_TRUE(OpenInWordProcessor((hang ? small : big).string(), false, options, state, &error)) << error;
    const pid_t group = CurrentWordObject()->process_group();
    std::thread killer;
    if (hang) {
      kill(-group, SIGSTOP);
    } else {
      killer = std::thread([group] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(-group, SIGKILL);
      });
    }
    int language_string = 0;
    try {
      CurrentWordObject()->PrintDocument(0, 0, false, 1, 1);
    } catch (const ConversionError& e) {
      language_string = e.language_string();
      error = e.what();
    }
    if (killer.joinable()) killer.join();
    FreeWordObject();
    EXPECT_EQ(language_string, kWordProcessorFailedString) << error;

    const fs::path pdf = Convert(small, WordOptions{}, {}, &error);
    ASSERT_FALSE(pdf.empty()) << error;
    ExpectValidPdf(pdf);
  }
}

}  // namespace
}  // namespace veltrane::convert
