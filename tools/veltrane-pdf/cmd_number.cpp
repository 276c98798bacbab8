// veltrane-pdf number IN OUT [options]: writes page numbers on a range of pages, upright at the
// chosen edge whatever each page's rotation.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "option_values.h"
#include "pdf/content/engine.h"
#include "postprocess/page_number.h"
#include "postprocess/page_number_style.h"

namespace {

using veltrane::postprocess::TPageNumber;
using veltrane::tool::ParseInt;
using veltrane::tool::StandardFontNumber;

// Printed to standard output for --help or -h, and to standard error after each command-line
// problem through Usage.
constexpr const char* kUsage =
    "usage: veltrane-pdf number IN OUT [--begin N] [--end N] [--offset N]\n"
    "         [--type decimal|roman|ROMAN|letters|LETTERS] [--position 0-5] [--prefix TEXT]\n"
    "         [--font NAME] [--size PT] [--color RRGGBB]\n"
    "  --position: 0 top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom centre (default),\n"
    "              5 bottom right\n"
    "  --font: a standard font (Helvetica, Times-Bold, CourierBold, ...), or an installed\n"
    "          font family (\"DejaVu Sans\", \"Liberation Serif [Bold]\"), embedded as a subset of the\n"
    "          characters used; either at --size points (default 12)\n";

// Returns 2 so that every parsing error can end with "return Usage(...)". That keeps a bad command
// line apart from load and save failures, which return 1.
int Usage(const std::string& problem) {
  std::cerr << "veltrane-pdf number: " << problem << "\n" << kUsage;
  return 2;
}

// Options may come in any order and are gathered into one TPageNumber. IN is then loaded, checked
// with Refuse, stamped and saved to OUT.
int RunNumber(const std::vector<std::string>& args) {
  TPageNumber numbers;
  numbers.Enabled = true;
  std::vector<std::string> files;
  std::string font;
  double size = 12;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Any argument that does not begin with "--" is a file name, so "-5" or "-" on its own counts
    // as a file. Because "-h" was tested first, it is not a file.
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
      files.push_back(a);
      continue;
    }
    // Every remaining option takes a value, so a trailing "--end" stops here rather than reading
    // past the end of args.
    if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
    // The value is consumed whatever it looks like, so "--prefix --x" sets the prefix to "--x".
    const std::string& v = args[++i];
    if (a == "--begin" || a == "--end" || a == "--offset" || a == "--position") {
      int n = 0;
      // Only --position is range-checked below; --begin, --end and --offset take any whole number
      // that ParseInt accepts.
      if (!ParseInt(v, n)) return Usage("not a whole number for " + a + ": " + v);
      if (a == "--begin") numbers.PageBegin = n;
      if (a == "--end") numbers.PageEnd = n;
      if (a == "--offset") numbers.Offset = n;
      if (a == "--position") {
        if (n < 0 || n > 5) return Usage("--position must be 0 to 5");
        numbers.Position = n;
      }
    } else if (a == "--type") {
      auto style = veltrane::postprocess::ParseNumberStyle(v);
      if (!style) return Usage("unknown number type " + v);
      numbers.NumberType = static_cast<int>(*style);
    } else if (a == "--prefix") {
      numbers.Prefix = v;
    } else if (a == "--font") {
      font = v;
    } else if (a == "--size") {
      char* end = nullptr;
      size = std::strtod(v.c_str(), &end);
      // The whole text must be a number in (0, 1000]: "12pt" fails at *end, an empty value fails
      // at end == c_str, and because of the negated form NaN fails too.
      if (end == v.c_str() || *end != '\0' || !(size > 0 && size <= 1000)) return Usage("--size must be 0 to 1000 points");
    } else if (a == "--color") {
      int32_t color = 0;
      if (!veltrane::tool::ParseColor(v, color)) return Usage("--color wants RRGGBB, e.g. FF0000");
      // The signed value from ParseColor is kept bit for bit in the unsigned Color field.
      numbers.Color = static_cast<uint32_t>(color);
    } else {
      return Usage("unknown option " + a);
    }
  }
  // Exactly two non-option arguments are needed: IN, then OUT.
  if (files.size() != 2) return Usage("needs IN and OUT");
  // The size is set even without --font, so the page numbers use the default of 12 points unless
  // --size changes it.
  numbers.FontSize = size;
  if (!font.empty()) {
    // A negative result means the name is not a standard font, so it is taken as an installed
    // family at the same size. With no --font, both font fields keep their TPageNumber defaults.
    numbers.StandardFont = StandardFontNumber(font);
    if (numbers.StandardFont < 0) numbers.Font = veltrane::postprocess::PageNumberFont{font, size};
  }

  veltrane::pdf::TPDFEngine engine;
  if (engine.LoadFromFile(files[0]) != 1) {
    veltrane::tool::ReportUnreadable("number", files[0], engine.LastErrorText());
    return 1;
  }
  // A true result means Refuse has already reported why the document cannot be changed.
  if (veltrane::tool::Refuse("number", files[0], engine.CannotChangeReason())) return 1;
  numbers.Stamp(engine);
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (engine.SaveToFile(files[1]) != 1) {
    std::cerr << "veltrane-pdf number: " << files[1] << ": cannot write the PDF: " << engine.DocumentErrorText() << "\n";
    return 1;
  }
  // The exit status comes from ExitAfterReading, which is given the warnings that came up while IN
  // was read, as well as the count of suppressed ones.
  return veltrane::tool::ExitAfterReading("number", files[0], engine.ReadWarnings(), engine.SuppressedReadWarnings());
}

}  // namespace

// Registers the command as "number", with its synopsis and one-line summary.
VELTRANE_PDF_COMMAND(number, "number IN OUT [--begin N] [--end N] [--offset N] [--type T] [--position 0-5] [--prefix TEXT] [--font NAME] [--size PT] [--color RRGGBB]",
                     "write page numbers, upright at the chosen edge of every page", RunNumber);
