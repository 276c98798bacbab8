// veltrane-pdf rewrite IN OUT [--load-all]: loads a PDF and saves it again as one complete file
// with a classic cross-reference table. Untouched objects are copied byte for byte; --load-all
// parses every object first and writes all of them from the object model.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "pdf/core/document.h"

namespace {

int RunRewrite(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool loadAll = false;
  for (const std::string& a : args) {
    if (a == "--load-all") {
      loadAll = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "veltrane-pdf rewrite: unknown option " << a << "\n";
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    std::cerr << "usage: veltrane-pdf rewrite IN OUT [--load-all]\n";
    return 2;
  }
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromFile(files[0])) {
    veltrane::tool::ReportUnreadable("rewrite", files[0], doc.LastErrorText());
    return 1;
  }
  // A document locked by a password is copied as it is stored; one we cannot read at all is not.
  if (doc.EncryptionMode() == 2 &&
      veltrane::tool::Refuse("rewrite", files[0], veltrane::pdf::TPDFDocument::kUnusableEncryption)) {
    return 1;
  }
  if (loadAll) doc.LoadAllObjects();
  return veltrane::tool::SaveAndExit("rewrite", doc, files[0], files[1]);
}

}  // namespace

VELTRANE_PDF_COMMAND(rewrite, "rewrite IN OUT [--load-all]", "load a PDF and save it whole (optionally parsing every object)", RunRewrite);
