/*
 * Wraps one merge source. Load runs the reader over the cross-reference chain and builds a working
 * trailer from the newest trailer, borrowing /Info and /Root from older ones. It then resolves the
 * catalog and the /Pages root. Get brings objects from the reader into the shared pool and caches
 * each number, so repeated lookups return the same object; the pool's OnResolve hook sends
 * indirect references back through Get. The Mutable helpers and MaterialiseInheritedBoxes edit
 * those cached objects in place and record them in changed_. Load must run first, since root_,
 * catalog_ and the reader's tables are empty until then.
 */
#include "pdf/core/smart_pdf_document.h"

#include <unordered_set>
#include <vector>

#include "pdf/core/parser.h"

namespace veltrane::pdf {
namespace {

// Deep copy made by serialising to PDF text and parsing it back into `pool`, so the result belongs
// to `pool` and shares nothing with `value`, which may live in a scratch pool about to be
// destroyed.
TPDFObject* CopyInto(TPDFStructure& pool, const TPDFObject* value) { return pool.ParseObject(value->ToPDF()); }

}  // namespace

TSmartPDFDocument::TSmartPDFDocument(std::string path) : reader_(std::move(path)) {
  // References the pool resolves go through Get and so hit the fetched_ cache; the generation
  // argument is ignored and only the number is looked up.
  pool_.OnResolve = [this](int32_t number, int32_t) { return Get(number); };
}

bool TSmartPDFDocument::Load() {
  reader_.Read();
  // Fails when the header or cross-references could not be read, or when no trailer was collected;
  // trailers() is newest first, so front() below is the newest.
  if (reader_.error() != TSmartPDFReader::kNone || reader_.trailers().empty()) return false;
  size_t pos = 0;
  TPDFObject* newest = ParseObjectAt(pool_, reader_.trailers().front(), pos);
  trailer_ = newest ? newest->AsDictionary() : nullptr;
  if (!trailer_) return false;
  // The /Prev link points into this source's own chain and has no meaning in the merged output.
  trailer_->Unlink("Prev");
  // Each missing key is taken from the first older trailer that has it; a key already present
  // stays as is.
  for (const char* key : {"Info", "Root"}) {
    if (trailer_->GetValue(key)) continue;
    for (size_t i = 1; i < reader_.trailers().size(); ++i) {
      // Older trailers are parsed into a throwaway pool, and only the value found is copied into
      // pool_, so the scratch objects can die with each iteration.
      TPDFStructure scratch;
      size_t p = 0;
      TPDFObject* older = ParseObjectAt(scratch, reader_.trailers()[i], p);
      TPDFObject* value = older && older->AsDictionary() ? older->AsDictionary()->GetValue(key) : nullptr;
      if (value) {
        trailer_->SetValue(key, CopyInto(pool_, value));
        break;
      }
    }
  }
  catalog_ = trailer_->GetDictionary("Root");
  if (catalog_) {
    // The page root is used only when /Pages is an indirect reference, because its number is the
    // start of the later tree walk; a direct /Pages dictionary leaves root_ null.
    if (TPDFObject* pages = catalog_->GetValue("Pages"); pages && pages->AsIndRef()) {
      root_number_ = pages->AsIndRef()->RefNumber;
      root_generation_ = pages->AsIndRef()->RefGeneration;
      TPDFObject* node = Get(root_number_);
      root_ = node ? node->AsDictionary() : nullptr;
    }
  }
  // Returns true even when /Root or /Pages did not resolve; callers then see a null catalog() or
  // root(), and PageCount() returns 0.
  return true;
}

int TSmartPDFDocument::PageCount() const {
  if (!root_) return 0;
  const int64_t count = root_->GetInteger("Count", 0);
  // A missing, zero or negative /Count gives 0.
  return count > 0 ? static_cast<int>(count) : 0;
}

TPDFObject* TSmartPDFDocument::Changed(int number) const {
  auto it = changed_.find(number);
  return it == changed_.end() ? nullptr : it->second;
}

TPDFObject* TSmartPDFDocument::Get(int number) {
  // Each number is fetched from the file at most once; a failed fetch is cached as nullptr as
  // well, so it is not retried.
  if (auto it = fetched_.find(number); it != fetched_.end()) return it->second;
  TPDFObject* object = reader_.Fetch(number, pool_);
  fetched_[number] = object;
  return object;
}

TPDFArray* TSmartPDFDocument::MutableArray(TPDFDictionary* dict, const char* key) {
  TPDFObject* value = dict->GetValue(key);
  if (value && value->AsIndRef()) {
    const int number = value->AsIndRef()->RefNumber;
    TPDFObject* target = Get(number);
    if (target && target->AsArray()) {
      // The referenced array is edited in place, so its own object number is recorded as changed,
      // not the dictionary holding the reference.
      MarkChanged(number, target);
      return target->AsArray();
    }
  } else if (value && value->AsArray()) {
    // A direct array belongs to dict and is returned as is, with nothing marked.
    return value->AsArray();
  }
  // Absent, or a reference to something that is not an array: a fresh empty array replaces the
  // entry directly in dict.
  TPDFArray* array = pool_.NewArray();
  dict->SetValue(key, array);
  return array;
}

TPDFDictionary* TSmartPDFDocument::MutableDictionary(TPDFObject* value) {
  if (!value) return nullptr;
  if (value->AsIndRef()) {
    const int number = value->AsIndRef()->RefNumber;
    TPDFObject* target = Get(number);
    // A reference to a non-dictionary gives nullptr; a direct dictionary is returned below without
    // marking anything.
    if (!target || !target->AsDictionary()) return nullptr;
    MarkChanged(number, target);
    return target->AsDictionary();
  }
  return value->AsDictionary();
}

// Walks the page tree depth first from the root, carrying down the nearest /MediaBox, /CropBox and
// /Rotate seen on the way.
void TSmartPDFDocument::MaterialiseInheritedBoxes() {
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
  // An explicit stack, not recursion, so deep trees cannot exhaust the call stack; each entry
  // holds the values its node inherits.
  std::vector<Visit> stack{{root_number_, {}}};
  std::unordered_set<int> seen;
  while (!stack.empty()) {
    const Visit visit = stack.back();
    stack.pop_back();
    if (!seen.insert(visit.number).second) continue;  // a cycle of kids
    TPDFObject* object = Get(visit.number);
    TPDFDictionary* node = object ? object->AsDictionary() : nullptr;
    if (!node) continue;
    Inherited here = visit.inherited;
    // A node's own entries override what it inherited, both for itself and for its kids.
    if (auto* v = node->GetValue("MediaBox")) here.media = v;
    if (auto* v = node->GetValue("CropBox")) here.crop = v;
    if (auto* v = node->GetValue("Rotate")) here.rotate = v;
    const std::string type = node->TypeName();
    TPDFArray* kids = node->GetArray("Kids");
    // A node with no /Type but with /Kids is treated as an intermediate node.
    if (type == "Pages" || (type.empty() && kids)) {
      if (!kids) continue;
      // Kids are pushed last to first so they pop, and pages are handled, in document order; kids
      // that are not references are skipped.
      for (int i = kids->Count() - 1; i >= 0; --i) {
        if (TPDFObject* kid = kids->Get(i); kid && kid->AsIndRef()) {
          stack.push_back({kid->AsIndRef()->RefNumber, here});
        }
      }
      continue;
    }
    if (type != "Page") continue;
    // Copies, never shared values: every page is renumbered on its own.
    if (!node->GetValue("MediaBox")) {
      node->SetValue("MediaBox", here.media ? CopyInto(pool_, here.media) : pool_.NewNumberArray({0, 0, 612, 792}));
    }
    if (!node->GetValue("CropBox")) {
      // /MediaBox was set just above when missing, so the fallback copied here is never null.
      node->SetValue("CropBox", CopyInto(pool_, here.crop ? here.crop : node->GetValue("MediaBox")));
    }
    if (!node->GetValue("Rotate")) {
      node->SetValue("Rotate", here.rotate ? CopyInto(pool_, here.rotate) : pool_.NewNumeric(0));
    }
    // The page is marked changed even when it already had all three entries.
    MarkChanged(visit.number, node);
  }
}

}  // namespace veltrane::pdf
