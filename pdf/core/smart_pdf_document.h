#pragma once
// One source of a file merge: its reader, a pool for the objects the merge
// changes (catalog, page tree nodes, form) and the table of changed objects
// that take precedence over the file when objects are written.

#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/core/smart_pdf_reader.h"

namespace veltrane::pdf {

class TSmartPDFDocument {
 public:
  explicit TSmartPDFDocument(std::string path);

  TSmartPDFReader& reader() { return reader_; }
  TPDFStructure& pool() { return pool_; }

  // Reads cross-references, the working trailer, catalog and page root.
  // Returns false with reader().error() set when the source is unreadable.
  bool Load();

  // The working trailer: the newest one, /Info and /Root taken from an older
  // trailer when it lacks them, /Prev removed.
  TPDFDictionary* trailer() const { return trailer_; }
  TPDFDictionary* catalog() const { return catalog_; }
  int root_number() const { return root_number_; }
  int root_generation() const { return root_generation_; }
  TPDFDictionary* root() const { return root_; }
  int PageCount() const;

  // An object of this source in this document's pool, the changed copy
  // when there is one (and then the same object each time).
  TPDFObject* Get(int number);
  // Marks an object fetched with Get as changed, so that it is written from memory.
  void MarkChanged(int number, TPDFObject* object) { changed_[number] = object; }
  TPDFObject* Changed(int number) const;
  const std::unordered_map<int, TPDFObject*>& changed() const { return changed_; }

  // The array under `key` of `dict`, made writable: a referenced array is
  // marked changed, a missing one is created directly in `dict`.
  TPDFArray* MutableArray(TPDFDictionary* dict, const char* key);
  // `dict` reached through `value`: resolved and, when referenced, marked changed.
  TPDFDictionary* MutableDictionary(TPDFObject* value);

  // Sets the inherited /MediaBox (default US Letter), /CropBox (default the
  // media box) and /Rotate on every page, marking the pages changed.
  void MaterialiseInheritedBoxes();

 private:
  TSmartPDFReader reader_;
  TPDFStructure pool_;
  TPDFDictionary* trailer_ = nullptr;
  TPDFDictionary* catalog_ = nullptr;
  TPDFDictionary* root_ = nullptr;
  int root_number_ = 0;
  int root_generation_ = 0;
  std::unordered_map<int, TPDFObject*> changed_;
  std::unordered_map<int, TPDFObject*> fetched_;
};

}  // namespace veltrane::pdf
