// veltrane-pdf delete-pages IN OUT FIRST COUNT: removes COUNT pages from page FIRST on (the last
// remaining page is never removed) and frees the images and forms only those pages used.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "pdf/core/document.h"
#include "pdf/core/page_deletion.h"

namespace {

bool ParseCount(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

int RunDeletePages(const std::vector<std::string>& args) {
  int first = 0, count = 0;
  if (args.size() != 4 || !ParseCount(args[2], first) || !ParseCount(args[3], count)) {
    std::cerr << "usage: veltrane-pdf delete-pages IN OUT FIRST COUNT\n";
    return 2;
  }
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("delete-pages", args[0], doc.LastErrorText());
    return 1;
  }
  if (veltrane::tool::Refuse("delete-pages", args[0], doc.CannotChangeReason())) return 1;
  const int pages = doc.PageTree().PageCount();
  if (veltrane::pdf::DeletePages(doc, first, count) == 0) {
    std::cerr << "veltrane-pdf delete-pages: " << args[0] << ": cannot delete " << count << " page(s) from page "
              << first << " of " << pages << " (the last page always stays)\n";
    return 1;
  }
  doc.Compact = veltrane::tool::CompactOutput();
  if (!doc.SaveToFile(args[1])) {
    std::cerr << "veltrane-pdf delete-pages: " << args[1] << ": cannot be written: " << doc.LastErrorText() << "\n";
    return 1;
  }
  return veltrane::tool::ExitAfterReading("delete-pages", args[0], doc.Warnings(), doc.SuppressedWarnings());
}

}  // namespace

// Registered by hand: the command's name has a hyphen.
static const veltrane::tool::TCommandRegistrar delete_pages_command(
    "delete-pages", "delete-pages IN OUT FIRST COUNT", "delete pages, keeping at least one", RunDeletePages);
