// TPDFEngine: merging whole files through named file lists, and open documents in memory.
#include "pdf/content/engine.h"
#include "pdf/content/engine_defaults.h"
#include "pdf/core/document_merge.h"
#include "pdf/core/merge_files.h"
#include "platform/locations.h"

namespace veltrane::pdf {

int TPDFEngine::MergeFileList(const std::string& list, const std::string& outputFile) {
  const std::vector<std::string>* files = fileLists_.Find(list);
  // An unknown list name returns 0 and leaves both error fields as they were.
  if (!files) return 0;
  // A configured temporary folder takes priority; otherwise the platform's folder is used.
  const std::string temp = tempFolder_.empty() ? platform::TempFolder().string() : tempFolder_;
  const MergeResult result = pdf::MergeFileList(*files, outputFile, temp, mergeProgress_, compactMerge_);
  // lastError_ is overwritten only on failure, so after a success it keeps its earlier value,
  // while lastErrorText_ always takes the merge's reason.
  if (result.last_error != kMergeOk) lastError_ = result.last_error;
  lastErrorText_ = result.reason;
  return result.merged;
}

int TPDFEngine::MergeFiles(const std::string& first, const std::string& second, const std::string& outputFile) {
  const MergeResult result = pdf::MergePdfFiles({first, second}, outputFile);
  if (result.last_error != kMergeOk) lastError_ = result.last_error;
  lastErrorText_ = result.reason;
  // The result is 1 only when both files were merged.
  return result.merged == 2 ? 1 : 0;
}

int TPDFEngine::MergeDocument(int documentId, int options) {
  DocumentSlot* source = FindDocument(documentId);
  // A document cannot be merged into itself.
  if (!source || source == selected_) return 0;
  // Fields keep the appearance their last change asked for, wherever they end up.
  RefreshFormAppearances(documentId);
  RefreshFormAppearances(selected_->id);
  // The Producer entry is replaced only after a successful merge.
  if (!MergeDocumentParts(documentId, options, {})) return 0;
  Doc().SetInfoEntry("Producer", DefaultProducerText());
  return 1;
}

// Pages are merged with options 0 and without form fields; on success, the source document is
// removed just as with MergeDocument.
int TPDFEngine::AppendPagesToDraw(int documentId) { return MergeDocumentParts(documentId, 0, {.forms = false}); }

int TPDFEngine::MergeDocumentParts(int documentId, int options, const MergeParts& parts) {
  DocumentSlot* source = FindDocument(documentId);
  if (!source || source == selected_) return 0;
  try {
    // On success the source slot is removed, so its id stops being valid. On failure or an
    // exception it stays open.
    if (!MergeDocumentInto(Doc(), *source->document, options, parts)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  RemoveDocument(documentId);
  return 1;
}

}  // namespace veltrane::pdf
