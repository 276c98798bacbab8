// veltrane-pdf nup IN OUT --n N [--down] [--gutter X,Y] [--margins L,T,R,B]: lays N pages side by
// side on each new sheet (rows first, or columns first with --down); gaps and margins in inches.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "pdf/content/engine.h"
#include "postprocess/nup.h"

namespace {

// "a,b,..." with exactly `count` non-negative numbers.
bool ParseNumbers(const std::string& text, size_t count, std::vector<double>& out) {
  // The caller reuses one vector for --gutter and --margins, so it is cleared first. The count
  // check then only sees this call's values.
  out.clear();
  std::stringstream in(text);
  std::string part;
  // Splits at commas: "0.5,0.25" gives the parts "0.5" and "0.25". An empty part such as the
  // middle of "1,,2" makes stod throw, so parsing fails.
  while (std::getline(in, part, ',')) {
    try {
      size_t used = 0;
      // stod throws when there are no digits or the value is out of range. The used check rejects
      // trailing text such as "1in", and negative gaps are refused.
      const double v = std::stod(part, &used);
      if (used != part.size() || v < 0) return false;
      out.push_back(v);
    } catch (const std::exception&) {
      return false;
    }
  }
  // The count must match: "1,2,3" for --gutter (2 values) fails.
  return out.size() == count;
}

// Every nup problem gets this same message without detail, and returns 2.
int Usage() {
  std::cerr << "usage: veltrane-pdf nup IN OUT --n N [--down] [--gutter X,Y] [--margins L,T,R,B]\n"
               "  N pages per sheet (1 leaves the file as it is); gutter and margins in inches\n";
  return 2;
}

int RunNup(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  veltrane::postprocess::NupSettings settings;
  bool have_n = false;
  std::vector<double> numbers;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value only matches when one follows. A trailing "--n" therefore falls
    // through to the unknown-option branch and ends in Usage.
    const bool has_value = i + 1 < args.size();
    if (a == "--n" && has_value) {
      try {
        size_t used = 0;
        // stoi throws on non-numbers. The used check rejects "4x", and the range is limited to 1
        // to 100 pages per sheet.
        settings.pages_per_sheet = std::stoi(args[++i], &used);
        if (used != args[i].size() || settings.pages_per_sheet < 1 || settings.pages_per_sheet > 100) return Usage();
      } catch (const std::exception&) {
        return Usage();
      }
      have_n = true;
    } else if (a == "--down") {
      // Selects columns first instead of the default rows first.
      settings.across = false;
    } else if (a == "--gutter" && has_value) {
      if (!ParseNumbers(args[++i], 2, numbers)) return Usage();
      settings.gutter_x = numbers[0];
      settings.gutter_y = numbers[1];
    } else if (a == "--margins" && has_value) {
      if (!ParseNumbers(args[++i], 4, numbers)) return Usage();
      settings.margin_left = numbers[0];
      settings.margin_top = numbers[1];
      settings.margin_right = numbers[2];
      settings.margin_bottom = numbers[3];
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  // Both files and --n are required; the gutter and margins keep their NupSettings defaults when
  // not given.
  if (files.size() != 2 || !have_n) return Usage();
  veltrane::pdf::TPDFEngine engine;
  if (!engine.LoadFromFile(files[0])) {
    veltrane::tool::ReportUnreadable("nup", files[0], engine.LastErrorText());
    return 1;
  }
  if (veltrane::tool::Refuse("nup", files[0], engine.CannotChangeReason())) return 1;
  // The whole layout is done by LayoutPages on the loaded engine, using the gathered settings.
  veltrane::postprocess::LayoutPages(engine, settings);
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (!engine.SaveToFile(files[1])) {
    std::cerr << "veltrane-pdf nup: " << files[1] << ": cannot be written: " << engine.DocumentErrorText() << "\n";
    return 1;
  }
  return veltrane::tool::ExitAfterReading("nup", files[0], engine.ReadWarnings(), engine.SuppressedReadWarnings());
}

}  // namespace

VELTRANE_PDF_COMMAND(nup, "nup IN OUT --n N [--down] [--gutter X,Y] [--margins L,T,R,B]",
                     "lay several pages side by side on each sheet", RunNup);
