// veltrane-pdf bookmarks FILE OUT HEADINGS.tsv: replaces the document's bookmarks by a tree
// built from headings, one per line: level<TAB>title<TAB>0-based page (UTF-8).
#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pdf/content/engine.h"
#include "postprocess/outline_tree.h"
#include "command_registry.h"
#include "document_checks.h"

namespace {

// Splits at the first two tabs: the level comes before the first, the title lies between them and
// may be empty, and the page follows the second. A further tab stays in the page text and makes it
// fail. Example: "2\tIntro\t5" gives Level 2, Text "Intro", Page 5.
bool ParseHeadingLine(const std::string& line, veltrane::postprocess::HeadingRecord& out) {
  const auto t1 = line.find('\t');
  const auto t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
  if (t2 == std::string::npos) return false;
  // Accepts the text only when from_chars consumed all of it, so "", "5x", " 5" and out-of-range
  // numbers are rejected.
  auto whole = [](const std::string& s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  std::string page = line.substr(t2 + 1);
  // Only the page field can end with the carriage return of a CRLF line, because it is the last
  // field, so only it is trimmed.
  if (!page.empty() && page.back() == '\r') page.pop_back();
  out.Text = line.substr(t1 + 1, t2 - t1 - 1);
  // Level must lie in 0..kMaxLevel and Page must not be negative; the page is not checked against
  // the document's page count here.
  return whole(line.substr(0, t1), out.Level) && whole(page, out.Page) && out.Level >= 0 &&
         out.Level <= veltrane::postprocess::TPDFOutlineTree::kMaxLevel && out.Page >= 0;
}

int RunBookmarks(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::cerr << "usage: veltrane-pdf bookmarks FILE OUT HEADINGS.tsv\n"
                 "HEADINGS.tsv: level<TAB>title<TAB>0-based page per line.\n";
    // A lone "--help" gets the usage with exit 0; every other wrong argument count exits 2.
    return !args.empty() && args[0] == "--help" ? 0 : 2;
  }
  std::ifstream in(args[2]);
  if (!in) {
    std::cerr << "veltrane-pdf bookmarks: cannot read " << args[2] << "\n";
    return 1;
  }
  std::vector<veltrane::postprocess::HeadingRecord> headings;
  std::string line;
  // The counter advances on every line read, skipped blank ones included, so the error names the
  // real line of the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line == "\r") continue;
    veltrane::postprocess::HeadingRecord h;
    if (!ParseHeadingLine(line, h)) {
      std::cerr << "veltrane-pdf bookmarks: " << args[2] << ":" << number
                << ": expected level<TAB>title<TAB>page\n";
      // The first bad line ends the command with 2 before the PDF is opened, so nothing is
      // written.
      return 2;
    }
    headings.push_back(std::move(h));
  }
  veltrane::pdf::TPDFEngine engine;
  if (!engine.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("bookmarks", args[0], engine.LastErrorText());
    return 1;
  }
  if (veltrane::tool::Refuse("bookmarks", args[0], engine.CannotChangeReason())) return 1;
  veltrane::postprocess::ReplaceBookmarksWithHeadings(engine, headings);
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (!engine.SaveToFile(args[1])) {
    std::cerr << "veltrane-pdf bookmarks: cannot write " << args[1] << ": " << engine.DocumentErrorText() << "\n";
    return 1;
  }
  return veltrane::tool::ExitAfterReading("bookmarks", args[0], engine.ReadWarnings(), engine.SuppressedReadWarnings());
}

VELTRANE_PDF_COMMAND(bookmarks, "bookmarks FILE OUT HEADINGS.tsv",
                     "replace the bookmarks by a tree built from headings (level, title, 0-based page)",
                     RunBookmarks);

}  // namespace
