/*
 * Wraps one loaded, unencrypted document for streaming merges. Load indexes every object by number
 * and finds the catalog and the page tree root; it must succeed before the other methods are used.
 * Objects load on demand. Objects that are edited are recorded with MarkChanged, and Changed
 * returns them in place of the stored versions. WriteObjects writes numbers 1 to the highest in
 * order, optionally shifted, and unloads any object it loaded only for writing.
 */
#include "pdf/core/merge_source.h"

#include <cstdio>
#include <vector>

#include "pdf/core/merge_files.h"
#include "pdf/core/smart_pdf_writer.h"

namespace veltrane::pdf {
namespace {

// Makes a deep copy by serialising the value and parsing it back into the pool.
TPDFObject* CopyInto(TPDFStructure& pool, const TPDFObject* value) { return pool.ParseObject(value->ToPDF()); }

}  // namespace

bool TMergeSource::Load(const std::string& path) {
  if (!doc_.LoadFromFile(path)) {
    // An I/O failure maps to kMergeCannotOpenSource; any other load failure maps to
    // kMergeUnreadableSource.
    errorCode_ = doc_.LastError() == TPDFErrorKind::IO ? kMergeCannotOpenSource : kMergeUnreadableSource;
    error_ = doc_.LastErrorText();
    return false;
  }
  if (doc_.EncryptionMode() != 0) {
    errorCode_ = kMergeEncryptedSource;
    error_ = "encrypted; a merge takes unencrypted files only";
    return false;
  }
  // Numbers with no object keep a nullptr slot.
  byNumber_.assign(static_cast<std::size_t>(doc_.HighestObjectNumber()) + 1, nullptr);
  for (const auto& entry : doc_.Objects()) byNumber_[static_cast<std::size_t>(entry->Number)] = entry.get();
  catalog_ = doc_.Catalog();
  if (TPDFObject* root = doc_.Trailer() ? doc_.Trailer()->GetValue("Root") : nullptr; root && root->AsIndRef()) {
    catalogNumber_ = root->AsIndRef()->RefNumber;
  }
  if (TPDFObject* pages = catalog_ != nullptr ? catalog_->GetValue("Pages") : nullptr; pages && pages->AsIndRef()) {
    rootNumber_ = pages->AsIndRef()->RefNumber;
    rootGeneration_ = pages->AsIndRef()->RefGeneration;
    TPDFObject* node = Get(rootNumber_);
    root_ = node ? node->AsDictionary() : nullptr;
  }
  if (root_ == nullptr) {
    errorCode_ = kMergeFailed;
    error_ = "its page tree root (/Pages) is not an indirect dictionary";
    return false;
  }
  return true;
}

int TMergeSource::PageCount() const {
  if (!root_) return 0;
  // A missing or non-positive /Count gives 0.
  const int64_t count = root_->GetInteger("Count", 0);
  return count > 0 ? static_cast<int>(count) : 0;
}

TPDFIndObj* TMergeSource::Entry(int number) const {
  // Number 0, negative numbers and numbers beyond the index give nullptr.
  if (number <= 0 || static_cast<std::size_t>(number) >= byNumber_.size()) return nullptr;
  return byNumber_[static_cast<std::size_t>(number)];
}

int TMergeSource::GenerationOf(int number) const {
  const TPDFIndObj* entry = Entry(number);
  // Objects from object streams, and negative generations, are written with generation 0.
  return entry && !entry->Compressed ? std::max(0, entry->Generation) : 0;
}

TPDFObject* TMergeSource::Changed(int number) const {
  auto it = changed_.find(number);
  return it == changed_.end() ? nullptr : it->second;
}

TPDFObject* TMergeSource::Get(int number) {
  TPDFIndObj* entry = Entry(number);
  if (!entry) return nullptr;
  return entry->Loaded ? entry->Object : doc_.LoadObject(*entry);
}

// An indirect array is marked changed and returned. A direct array is returned as it is, so the
// caller must also hold its dictionary as changed. Anything else, including a reference to a
// non-array, is replaced by a new empty direct array.
TPDFArray* TMergeSource::MutableArray(TPDFDictionary* dict, const char* key) {
  TPDFObject* value = dict->GetValue(key);
  if (value && value->AsIndRef()) {
    const int number = value->AsIndRef()->RefNumber;
    TPDFObject* target = Get(number);
    if (target && target->AsArray()) {
      MarkChanged(number, target);
      return target->AsArray();
    }
  } else if (value && value->AsArray()) {
    return value->AsArray();
  }
  TPDFArray* array = pool().NewArray();
  dict->SetValue(key, array);
  return array;
}

// A reference to a non-dictionary, or a direct value that is not a dictionary, gives nullptr.
TPDFDictionary* TMergeSource::MutableDictionary(TPDFObject* value) {
  if (!value) return nullptr;
  if (value->AsIndRef()) {
    const int number = value->AsIndRef()->RefNumber;
    TPDFObject* target = Get(number);
    if (!target || !target->AsDictionary()) return nullptr;
    MarkChanged(number, target);
    return target->AsDictionary();
  }
  return value->AsDictionary();
}

void TMergeSource::MaterialiseInheritedBoxes() {
  if (!root_) return;
  struct Inherited {
    const TPDFObject* media = nullptr;
    const TPDFObject* crop = nullptr;
    const TPDFObject* rotate = nullptr;
  };
  struct Visit {
    int number;
    Inherited inherited;
  };
  // Depth-first traversal with an explicit stack. Kids are pushed in reverse so they are visited
  // in array order, and each visit carries the values inherited from its ancestors.
  std::vector<Visit> stack{{rootNumber_, {}}};
  std::unordered_set<int> seen;
  while (!stack.empty()) {
    const Visit visit = stack.back();
    stack.pop_back();
    if (!seen.insert(visit.number).second) continue;  // a cycle of kids
    TPDFObject* object = Get(visit.number);
    TPDFDictionary* node = object ? object->AsDictionary() : nullptr;
    if (!node) continue;
    Inherited here = visit.inherited;
    if (auto* v = node->GetValue("MediaBox")) here.media = v;
    if (auto* v = node->GetValue("CropBox")) here.crop = v;
    if (auto* v = node->GetValue("Rotate")) here.rotate = v;
    const std::string type = node->TypeName();
    TPDFArray* kids = node->GetArray("Kids");
    // An untyped node that has /Kids is treated as an intermediate node.
    if (type == "Pages" || (type.empty() && kids)) {
      if (!kids) continue;
      for (int i = kids->Count() - 1; i >= 0; --i) {
        if (TPDFObject* kid = kids->Get(i); kid && kid->AsIndRef()) {
          stack.push_back({kid->AsIndRef()->RefNumber, here});
        }
      }
      continue;
    }
    if (type != "Page") continue;
    // Copies, never shared values: every page is renumbered on its own.
    TPDFStructure& p = pool();
    if (!node->GetValue("MediaBox")) {
      node->SetValue("MediaBox", here.media ? CopyInto(p, here.media) : p.NewNumberArray({0, 0, 612, 792}));
    }
    if (!node->GetValue("CropBox")) {
      // Without any inherited CropBox, the page gets a copy of its own MediaBox.
      node->SetValue("CropBox", CopyInto(p, here.crop ? here.crop : node->GetValue("MediaBox")));
    }
    if (!node->GetValue("Rotate")) {
      node->SetValue("Rotate", here.rotate ? CopyInto(p, here.rotate) : p.NewNumeric(0));
    }
    // Every page is marked changed, even when it already had all three entries.
    MarkChanged(visit.number, node);
  }
}

void TMergeSource::WriteObjects(TSmartPDFWriter& writer, int shift, const std::unordered_set<int>& later) {
  std::string text;
  const int highest = HighestNumber();
  // Every number from 1 to the highest is written, and gaps are written as null, so the next
  // source's shifted numbers never collide with these.
  for (int n = 1; n <= highest; ++n) {
    if (later.count(n)) continue;
    TPDFIndObj* entry = Entry(n);
    TPDFObject* object = Changed(n);
    bool letGo = false;
    if (!object && entry) {
      letGo = !entry->Loaded;
      object = entry->Loaded ? entry->Object : doc_.LoadObject(*entry);
    }
    text.clear();
    if (object) {
      // Renumber shifts the object's references in place; this includes objects held as changed.
      if (shift != 0) object->Renumber(shift);
      object->AppendPDF(text);
    } else {
      text = "null";
    }
    writer.WriteObject(n + shift, GenerationOf(n), text);
    // Objects loaded only for this write are unloaded straight away, so memory does not grow with
    // file size.
    if (letGo) doc_.UnloadObject(*entry);
  }
}

}  // namespace veltrane::pdf
