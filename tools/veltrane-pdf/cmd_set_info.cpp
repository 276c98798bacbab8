// veltrane-pdf set-info FILE OUT key=value...: document information entries.
// Title, Author, Subject, Keywords, Creator and Producer are the standard entries, Version sets
// the header version (1.0 to 1.5), any other key is a custom entry. An empty value removes the
// entry. Values are UTF-8, stored as PDF text strings (PDFDocEncoding when the text fits,
// otherwise UTF-16).
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "pdf/content/engine.h"
#include "pdf/content/pdf_text.h"
#include "pdf/core/document.h"
#include "command_registry.h"
#include "document_checks.h"

namespace {

using veltrane::pdf::TPDFEngine;

// The engine stores the Windows-1252 permutation of what it is given (or UTF-16 as it is): hand
// it the text whose stored form is the PDF text string of the value.
std::string StoredForm(const std::string& utf8) {
  const std::string stored = veltrane::pdf::ToPDFText(utf8);
  return veltrane::pdf::IsPDFUnicode(stored) ? stored : veltrane::pdf::InfoTextFromStored(stored);
}

int RunSetInfo(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[0] == "--help") {
    std::cerr << "usage: veltrane-pdf set-info FILE OUT key=value...\n"
                 "Keys: Title Author Subject Keywords Creator Producer Version, or any custom key.\n";
    return !args.empty() && args[0] == "--help" ? 0 : 2;
  }
  static const std::map<std::string, int> kIndex = {{"Version", 0},  {"Author", 1},
                                                    {"Title", 2},    {"Subject", 3},
                                                    {"Keywords", 4}, {"Creator", 5},
                                                    {"Producer", 6}};
  TPDFEngine engine;
  if (!engine.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("set-info", args[0], engine.LastErrorText());
    return 1;
  }
  if (veltrane::tool::Refuse("set-info", args[0], engine.CannotChangeReason())) return 1;
  for (size_t i = 2; i < args.size(); ++i) {
    const auto eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "veltrane-pdf set-info: expected key=value, got \"" << args[i] << "\"\n";
      return 2;
    }
    const std::string key = args[i].substr(0, eq);
    const std::string value = args[i].substr(eq + 1);
    const auto known = kIndex.find(key);
    const int ok = known != kIndex.end() ? engine.SetInformationUtf8(known->second, value)
                                         : engine.SetCustomInformation(key, StoredForm(value));
    if (!ok) {
      std::cerr << "veltrane-pdf set-info: " << args[0] << ": cannot set " << key;
      if (engine.LastErrorCode() == 201) std::cerr << " (the document is encrypted)";
      else if (known != kIndex.end() && known->second == 0) std::cerr << " (versions 1.0 to 1.5 only)";
      std::cerr << "\n";
      return 1;
    }
  }
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (!engine.SaveToFile(args[1])) {
    std::cerr << "veltrane-pdf set-info: cannot write " << args[1] << ": " << engine.DocumentErrorText() << "\n";
    return 1;
  }
  return veltrane::tool::ExitAfterReading("set-info", args[0], engine.ReadWarnings(), engine.SuppressedReadWarnings());
}

const veltrane::tool::TCommandRegistrar kSetInfoCommand("set-info", "set-info FILE OUT key=value...",
                                                     "document information entries (Title, Author, ... or custom)",
                                                     RunSetInfo);

}  // namespace
