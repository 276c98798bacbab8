// veltrane-pdf watermark-list FILE: the entries of a watermark list file, one line each.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark_list.h"

namespace {

using veltrane::watermark::TWatermarkList;

// Any kind value other than the four named constants is printed as "dynamic", so an entry of an
// unlisted kind is still listed rather than refused.
const char* KindWord(int kind) {
  switch (kind) {
    case veltrane::watermark::kTextKind: return "text";
    case veltrane::watermark::kImageKind: return "image";
    case veltrane::watermark::kShapeKind: return "shape";
    case veltrane::watermark::kPdfKind: return "pdf-page";
    default: return "dynamic";
  }
}

int RunWatermarkList(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0] == "--help") {
    std::cerr << "usage: veltrane-pdf watermark-list FILE\n";
    // A single "--help" argument prints the usage and exits 0, and any other argument count exits
    // 2 for wrong usage.
    return args.size() == 1 ? 0 : 2;
  }
  TWatermarkList list;
  // A failed load does not stop the listing: the entries that were read are printed, then the load
  // errors, and the exit code becomes 1.
  const bool read = list.LoadFromFile(args[0]);
  for (int i = 0; i < list.Count(); ++i) {
    const auto& entry = list[i];
    std::cout << i + 1 << "\t" << KindWord(entry.Kind()) << "\t" << entry.Name;
    if (const auto* text = entry.As<veltrane::watermark::TextWatermark>()) {
      std::string shown = text->Text;
      // Line breaks and tabs in the text become spaces, so each entry stays on one tab-separated
      // line.
      for (char& c : shown)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      std::cout << "\t\"" << shown << "\"";
    }
    std::cout << "\n";
  }
  for (const auto& error : list.LoadErrors()) std::cerr << "veltrane-pdf watermark-list: " << args[0] << ": " << error << "\n";
  return read ? 0 : 1;
}

}  // namespace

VELTRANE_PDF_COMMAND(watermark_list, "watermark-list FILE", "list the entries of a watermark list file",
                     RunWatermarkList);
