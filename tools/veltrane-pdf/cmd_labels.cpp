// veltrane-pdf labels IN OUT RANGE...: sets the page labels a viewer shows instead of page
// numbers (front matter in roman numerals, appendices as A-1, ...), or removes them.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "option_values.h"
#include "pdf/content/pdf_text.h"
#include "pdf/core/document.h"
#include "pdf/core/page_labels.h"

namespace {

using veltrane::pdf::PageLabelRange;

constexpr const char* kUsage = "labels IN OUT (--from PAGE [--style S] [--prefix TEXT] [--start N])... | --clear";

void PrintUsage() {
  std::cerr << "usage: veltrane-pdf " << kUsage << "\n"
            << "  --from PAGE    a range starting at this page (1-based; the first range starts at 1)\n"
            << "  --style S      decimal (default), roman, ROMAN, letters, LETTERS or none (prefix only)\n"
            << "  --prefix TEXT  text in front of each number, e.g. A-\n"
            << "  --start N      number of the range's first page (default 1)\n"
            << "  --clear        remove the labels\n"
            << "example: --from 1 --style roman --from 5 --from 21 --prefix A- labels i-iv, 1-16, A-1...\n";
}

// Maps a style name to its one-character code. "none" maps to 0, so that range shows only its
// prefix. Matching is case-sensitive, so "roman" and "ROMAN" give different styles.
bool StyleFromText(const std::string& text, char& style) {
  static const std::pair<const char*, char> kStyles[] = {{"decimal", 'D'}, {"roman", 'r'}, {"ROMAN", 'R'},
                                                         {"letters", 'a'}, {"LETTERS", 'A'}, {"none", 0}};
  for (const auto& [name, value] : kStyles) {
    if (text == name) {
      style = value;
      return true;
    }
  }
  return false;
}

int RunLabels(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::vector<PageLabelRange> ranges;
  bool clear = false;
  // Prints the message and returns 2, so each misuse below can end with `return bad(...)`.
  auto bad = [](const std::string& text) {
    std::cerr << "veltrane-pdf labels: " << text << "\n";
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--help" anywhere prints the usage and exits 0 before later arguments are checked.
    if (a == "--help") {
      PrintUsage();
      return 0;
    }
    if (a == "--clear") {
      clear = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      files.push_back(a);
      continue;
    }
    // Every option other than --help and --clear takes the next argument as its value.
    if (i + 1 >= args.size()) return bad(a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--from") {
      int page = 0;
      if (!veltrane::tool::ParseInt(value, page) || page < 1) return bad("--from needs a page number from 1, not '" + value + "'");
      // Starts are stored 0-based and must strictly increase, so "--from 5 --from 5" or "--from 5
      // --from 3" is rejected.
      if (!ranges.empty() && page - 1 <= ranges.back().firstPage) return bad("ranges must start at increasing pages");
      // The first range must start at page 1, so the ranges cover every page.
      if (ranges.empty() && page != 1) return bad("the first range must start at page 1");
      // A new range starts as decimal ('D') with an empty prefix and numbering from 1. The
      // --style, --prefix and --start options that follow edit this last range.
      ranges.push_back(PageLabelRange{page - 1, 'D', "", 1});
    } else if (ranges.empty()) {
      return bad(a + " belongs to a range: give --from first");
    } else if (a == "--style") {
      if (!StyleFromText(value, ranges.back().style)) return bad("unknown style '" + value + "'");
    } else if (a == "--prefix") {
      // The prefix is stored as PDF text, converted from the UTF-8 argument.
      ranges.back().prefix = veltrane::pdf::ToPDFText(value);
    } else if (a == "--start") {
      if (!veltrane::tool::ParseInt(value, ranges.back().start) || ranges.back().start < 1)
        return bad("--start needs a number from 1, not '" + value + "'");
    } else {
      PrintUsage();
      return bad("unknown option " + a);
    }
  }
  // Exactly two files are needed, and exactly one of --clear or ranges: the equality test rejects
  // both given together as well as neither given.
  if (files.size() != 2 || clear == !ranges.empty()) {
    PrintUsage();
    return 2;
  }
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(files[0])) {
    std::cerr << "veltrane-pdf labels: " << files[0] << ": " << doc.LastErrorText() << "\n";
    return 1;
  }
  if (veltrane::tool::Refuse("labels", files[0], doc.CannotChangeReason())) return 1;
  const int pages = doc.PageTree().PageCount();
  // Starts increase, so only the last range needs checking against the page count. Example: --from
  // 21 on a 20-page document has firstPage 20 and is rejected.
  if (!ranges.empty() && ranges.back().firstPage >= pages) {
    std::cerr << "veltrane-pdf labels: " << files[0] << ": a range starts at page " << ranges.back().firstPage + 1
              << " but the document has " << pages << "\n";
    return 1;
  }
  // With --clear the range list is empty, and that empty list is what gets written.
  veltrane::pdf::WritePageLabels(doc, ranges);
  return veltrane::tool::SaveAndExit("labels", doc, files[0], files[1]);
}

}  // namespace

VELTRANE_PDF_COMMAND(labels, kUsage, "page labels (roman, letters, prefixes) shown instead of page numbers", RunLabels);
