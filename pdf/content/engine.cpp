// TPDFEngine: construction, the document list, selection and ID bookkeeping.
#include "pdf/content/engine.h"

#include "pdf/content/engine_defaults.h"

namespace veltrane::pdf {

// The engine starts with one fresh template document, given default information and selected, so
// Selected() and Doc() have a document from the first call.
TPDFEngine::TPDFEngine() {
  auto document = std::make_unique<TPDFDocument>();
  document->NewDocumentTemplate();
  SetDefaultInformation(*document);
  AddDocument(std::move(document));
}

TPDFEngine::~TPDFEngine() = default;

DocumentSlot& TPDFEngine::AddDocument(std::unique_ptr<TPDFDocument> document) {
  auto slot = std::make_unique<DocumentSlot>();
  slot->document = std::move(document);
  // IssueId sets the owner to the selected document's ID (0 before any), so the next line makes
  // the document own its own ID.
  slot->id = IssueId(EngineObjectKind::Document, slot.get());
  ids_[slot->id].documentId = slot->id;
  documentsById_[slot->id] = slot.get();
  documents_.push_back(std::move(slot));
  selected_ = documents_.back().get();
  return *selected_;
}

DocumentSlot* TPDFEngine::FindDocument(int documentId) {
  auto it = documentsById_.find(documentId);
  return it == documentsById_.end() ? nullptr : it->second;
}

int TPDFEngine::SelectDocument(int documentId) {
  DocumentSlot* slot = FindDocument(documentId);
  if (!slot) return 0;
  selected_ = slot;
  return 1;
}

int TPDFEngine::SelectedDocument() const { return selected_->id; }

int TPDFEngine::RemoveDocument(int documentId) {
  DocumentSlot* slot = FindDocument(documentId);
  // An unknown ID or the last document is refused, so one document always stays to be selected.
  if (!slot || documents_.size() < 2) return 0;
  size_t index = 0;
  while (documents_[index].get() != slot) ++index;
  // The selection moves to the previous document, or to the next when the first is removed:
  // removing A or C from [A, B, C] selects B.
  if (slot == selected_) selected_ = documents_[index == 0 ? 1 : index - 1].get();
  ForgetIdsOf(*slot);
  // What was drawn or captured for the document goes with it.
  drawing_.erase(documentId);
  capturedPages_.erase(documentId);
  forms_.erase(documentId);
  documentsById_.erase(documentId);
  // The slot and its document are destroyed last, after no map points at them any more.
  documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(index));
  return 1;
}

int TPDFEngine::IssueId(EngineObjectKind kind, const void* object) {
  // IDs count up from 1 and are not reused, which keeps 0 free to mean failure.
  const int id = nextId_++;
  ids_.emplace(id, IdEntry{kind, selected_ ? selected_->id : 0, 0, 0, object});
  return id;
}

const IdEntry* TPDFEngine::LookupId(int id, EngineObjectKind kind) const {
  auto it = ids_.find(id);
  if (it == ids_.end() || it->second.kind != kind) return nullptr;
  // A document ID is found whatever is selected; other kinds only while their document is
  // selected.
  if (kind != EngineObjectKind::Document && it->second.documentId != selected_->id) return nullptr;
  return &it->second;
}

void TPDFEngine::ForgetId(int id) { ids_.erase(id); }

void TPDFEngine::ForgetIdsOf(const DocumentSlot& slot) {
  for (auto it = ids_.begin(); it != ids_.end();) {
    if (it->second.documentId == slot.id) it = ids_.erase(it);
    else ++it;
  }
}

int TPDFEngine::AddToFileList(const std::string& list, const std::string& fileName) {
  return fileLists_.Add(list, fileName);
}

int TPDFEngine::ClearFileList(const std::string& list) { return fileLists_.Clear(list); }

}  // namespace veltrane::pdf
