#pragma once
// The words poppler reads on one page of a PDF, for the watermark suites.

#include <string>

#include "tests/support/command_output.h"

namespace veltrane::testing {

inline std::string PageText(const std::string& pdf, int page) {
  return CommandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf) +
                       " - 2>/dev/null");
}

}  // namespace veltrane::testing
