// TPDFEngine: loading and saving documents.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "pdf/content/engine.h"
#include "pdf/content/pdf_date.h"

namespace veltrane::pdf {

int TPDFEngine::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  // The error_code overload reports failure through `ec` instead of throwing. If the status cannot
  // be read, the result is not a regular file and falls into the last branch.
  const auto status = std::filesystem::status(fileName, ec);
  if (!std::filesystem::is_regular_file(status)) {
    if (std::filesystem::is_directory(status)) {
      lastErrorText_ = "is a folder, not a PDF file";
    } else if (status.type() == std::filesystem::file_type::not_found) {
      lastErrorText_ = "cannot open: no such file";
    } else {
      lastErrorText_ = ec ? "cannot open: " + ec.message() : "is not a regular file";
    }
    // Each rejection returns 0 before any document is created, so the document list is untouched.
    return 0;
  }
  return LoadWith([&](TPDFDocument& document) { return document.LoadFromFile(fileName); });
}

int TPDFEngine::LoadFromStream(std::istream& in) {
  return LoadWith([&](TPDFDocument& document) { return document.LoadFromStream(in); });
}

int TPDFEngine::LoadWith(const std::function<bool(TPDFDocument&)>& load) {
  lastErrorText_.clear();
  try {
    // The document is built apart from the list and added only if loading succeeds. A failed load,
    // or any exception including std::bad_alloc, leaves the list as it was.
    auto document = std::make_unique<TPDFDocument>();
    if (!load(*document)) {  // the list stays as it was
      lastErrorText_ = document->LastErrorText();
      return 0;
    }
    AddDocument(std::move(document));
    return 1;
  } catch (const std::exception& e) {
    lastErrorText_ = e.what();
    return 0;
  }
}

int TPDFEngine::SaveToFile(const std::string& fileName) {
  // The page drawn last is settled like the others (no empty layer, shared equal layers).
  if (auto found = drawing_.find(selected_->id); found != drawing_.end()) found->second->layers.Release();
  RefreshFormAppearances(selected_->id);
  // ModDate is set before writing, so it changes even when the save then fails.
  Doc().SetInfoEntry("ModDate", PDFDateNow());
  return Doc().SaveToFile(fileName) ? 1 : 0;  // written beside the target, then renamed
}

int TPDFEngine::CheckObjects() {
  try {
    // Any exception from loading every object is swallowed, and the call returns 1 whatever
    // happened.
    Doc().LoadAllObjects();
  } catch (const std::exception&) {
  }
  return 1;
}

}  // namespace veltrane::pdf
