/*
 * Runs load, security change and save for the encrypt and decrypt commands. At the first step that
 * fails it prints one stderr line and returns 1, so later steps are skipped and no save is tried
 * after a failed change.
 */
#include "command_registry.h"
#include "secured_document.h"

#include <iostream>

#include "pdf/core/document.h"
#include "pdf/core/security_handler.h"

namespace veltrane::tool {

int ChangeSecurity(const char* command, const std::string& in, const std::string& out,
                   const std::function<std::string(pdf::TPDFStandardSecurity&)>& change) {
  pdf::TPDFDocument doc;
  // The handler is installed before LoadFromFile so it is in place while the file is read; the
  // reference it returns is the one passed to `change`.
  auto& security = pdf::TPDFStandardSecurity::Install(doc);
  if (!doc.LoadFromFile(in)) {
    std::cerr << "veltrane-pdf " << command << ": " << in << ": " << doc.LastErrorText() << "\n";
    return 1;
  }
  if (const std::string reason = change(security); !reason.empty()) {
    std::cerr << "veltrane-pdf " << command << ": " << in << ": " << reason << "\n";
    return 1;
  }
  // Unlike SaveAndExit, reader warnings are not printed here, and a successful save always returns
  // 0.
  doc.Compact = veltrane::tool::CompactOutput();
  if (!doc.SaveToFile(out)) {
    std::cerr << "veltrane-pdf " << command << ": " << out << ": cannot write: " << doc.LastErrorText() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace veltrane::tool
