// veltrane-pdf info FILE: what the engine sees in a PDF file, one "key: value" per line.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "pdf/content/pdf_text.h"
#include "pdf/core/document.h"
#include "pdf/core/page_labels.h"

namespace {

// Maps the engine's encryption mode: 0 is none, 1 is the standard handler, and any other value is
// reported as unsupported.
const char* EncryptionText(int mode) {
  switch (mode) {
    case 0: return "none";
    case 1: return "standard";
    default: return "unsupported";
  }
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: veltrane-pdf info FILE\n";
    return 2;
  }
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("info", args[0], doc.LastErrorText());
    return 1;
  }
  // The warnings line counts the warnings kept plus those suppressed.
  std::cout << "file: " << args[0] << "\n"
            << "version: " << doc.Version() << "\n"
            << "pages: " << doc.PageTree().PageCount() << "\n"
            << "encryption: " << EncryptionText(doc.EncryptionMode()) << "\n"
            << "objects: " << doc.Objects().size() << "\n"
            << "linearized: " << (doc.Linearized() ? "yes" : "no") << "\n"
            << "hybrid: " << (doc.Hybrid() ? "yes" : "no") << "\n"
            << "warnings: " << doc.Warnings().size() + doc.SuppressedWarnings() << "\n";
  // One line per label range: its first and last label and the pages it covers.
  const auto labels = veltrane::pdf::ReadPageLabels(doc);
  const int pages = doc.PageTree().PageCount();
  // Each range runs from its firstPage to the page before the next range's start; the last range
  // runs to the document's last page. Example: ranges starting at 0 and 4 in a 20-page document
  // print "(pages 1-4)" and "(pages 5-20)".
  for (size_t i = 0; i < labels.size(); ++i) {
    const int first = labels[i].firstPage;
    const int last = i + 1 < labels.size() ? labels[i + 1].firstPage - 1 : pages - 1;
    // Ranges that cover no page or begin past the last page are skipped.
    if (first > last || first >= pages) continue;
    auto text = [&](int page) { return veltrane::pdf::PDFTextToUtf8(veltrane::pdf::PageLabelText(labels, page)); };
    std::cout << "page labels: " << text(first);
    // A one-page range prints a single label and a single page number, without "to" or a dash.
    if (last > first) std::cout << " to " << text(last);
    std::cout << " (pages " << first + 1;
    if (last > first) std::cout << "-" << last + 1;
    std::cout << ")\n";
  }
  return 0;
}

}  // namespace

VELTRANE_PDF_COMMAND(info, "info FILE", "header version, page count, encryption, object count, linearized, page labels", RunInfo);
