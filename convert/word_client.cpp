/*
 * Keeps one word-processor client per thread in a thread-local pointer and writes a diagnostic log
 * line at each step of its use. OpenInWordProcessor creates a fresh client, which frees any
 * earlier one, then opens the document and hands its headings to the ConversionState.
 * FreeWordObject or EndWordObject ends each use. Creation failures are caught and logged rather
 * than thrown, so callers test CurrentWordObject for null.
 */
#include "convert/word_client.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/diagnostic_log.h"

namespace veltrane::convert {
namespace {

// Each converting thread has its own client: conversions side by side never share one.
thread_local std::unique_ptr<TWordObject> current;

void Log(const std::string& line) { platform::WriteDiagnosticLog(line); }

}  // namespace

TWordObject* CurrentWordObject() { return current.get(); }

void CreateWordObject(const WordOptions& options) {
  // A thread never holds two clients: the old one's document is closed and its word processor
  // handed back before the new one is taken.
  if (current) FreeWordObject();
  try {
    current = std::make_unique<TWordObject>(options);
    current->SetVisible(false);
    Log("Veltrane:-WordObject Create OK ");
  } catch (const std::exception& e) {
    // make_unique threw before anything was assigned, and the earlier client was already freed, so
    // current stays null here.
    Log(std::string("Veltrane:-WordObject Create Faild :") + e.what());
  }
}

void FreeWordObject() {
  if (!current) return;
  current->CloseDocument();
  current.reset();  // hands the word processor back; never fails
  Log("Veltrane:-WordObject free OK ");
}

void EndWordObject() {
  if (!current) return;
  // Marking the instance failed makes the destructor skip closing the document and end the word
  // processor instead of handing it back.
  current->EndWordProcessor();
  current.reset();
  Log("Veltrane:-WordObject free OK ");
}

bool OpenInWordProcessor(const std::string& path, bool plain, const WordOptions& options, ConversionState& state,
                         std::string* error) {
  CreateWordObject(options);
  if (!current) {
    Log("Veltrane:-WordObject Create Failed ");
    if (error) *error = "The word processor could not be started";
    return false;
  }
  try {
    current->OpenDocument(path, plain);
  } catch (const std::exception& e) {
    Log("Veltrane:-WordObject Open DOC: " + path + " Faild :" + e.what());
    if (error) *error = e.what();
    return false;
  }
  // Headings fill entries 1 to OutlineCount; entry 0 stays empty.
  state.Outlines = current->headings();
  state.OutlineCount = current->heading_count();
  Log("Veltrane:-WordObject Open DOC: " + path + " OK ");
  return true;
}

bool IsPlainDocument(const std::string& path) {
  // The comparison ignores case: "Notes.Rtf" becomes ".RTF" and counts as plain, while a name with
  // no extension gives "" and does not.
  auto extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return extension == ".TXT" || extension == ".RTF" || extension == ".WRI";
}

}  // namespace veltrane::convert
