#pragma once
// One source of a file merge, read with the engine's document reader (repair included): the
// objects the merge changes (catalog, page tree nodes, form) stay in memory and take precedence
// over the file when objects are written; every other object is parsed, written and let go.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/core/document.h"

namespace veltrane::pdf {

class TSmartPDFWriter;

class TMergeSource {
 public:
  // Reads `path`; false with Error() and ErrorCode() (a merge error code) set.
  bool Load(const std::string& path);
  int ErrorCode() const { return errorCode_; }
  // What is wrong with the source, in words (the reader's reason).
  const std::string& Error() const { return error_; }

  TPDFDocument& document() { return doc_; }
  TPDFStructure& pool() { return doc_.Pool(); }
  TPDFDictionary* trailer() { return doc_.Trailer(); }
  TPDFDictionary* catalog() const { return catalog_; }
  // 0 when /Root is not a reference.
  int catalog_number() const { return catalogNumber_; }
  TPDFDictionary* root() const { return root_; }
  int root_number() const { return rootNumber_; }
  int root_generation() const { return rootGeneration_; }
  int PageCount() const;
  int HighestNumber() const { return doc_.HighestObjectNumber(); }
  // Generation to write for an object: its table generation, 0 when compressed.
  int GenerationOf(int number) const;

  // An object of this source, parsed on first use (the same object each time).
  TPDFObject* Get(int number);
  // Marks an object fetched with Get as changed: written from memory, and kept.
  void MarkChanged(int number, TPDFObject* object) { changed_[number] = object; }
  TPDFObject* Changed(int number) const;
  const std::unordered_map<int, TPDFObject*>& changed() const { return changed_; }

  // The array under `key` of `dict`, made writable: a referenced array is marked changed, a
  // missing one is created directly in `dict`.
  TPDFArray* MutableArray(TPDFDictionary* dict, const char* key);
  // `dict` reached through `value`: resolved and, when referenced, marked changed.
  TPDFDictionary* MutableDictionary(TPDFObject* value);

  // Sets the inherited /MediaBox (default US Letter), /CropBox (default the media box) and
  // /Rotate on every page, marking the pages changed.
  void MaterialiseInheritedBoxes();

  // Writes objects 1..HighestNumber() as numbers n + shift, skipping `later`; a number without
  // an object is written as null. Objects parsed only for this are let go at once.
  void WriteObjects(TSmartPDFWriter& writer, int shift, const std::unordered_set<int>& later);

 private:
  TPDFIndObj* Entry(int number) const;

  TPDFDocument doc_;
  std::vector<TPDFIndObj*> byNumber_;
  TPDFDictionary* catalog_ = nullptr;
  int catalogNumber_ = 0;
  TPDFDictionary* root_ = nullptr;
  int rootNumber_ = 0;
  int rootGeneration_ = 0;
  std::unordered_map<int, TPDFObject*> changed_;
  int errorCode_ = 0;
  std::string error_;
};

}  // namespace veltrane::pdf
