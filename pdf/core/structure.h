// TPDFStructure: the object pool of one document. It creates, registers and owns every value;
// containers point at values of the same pool without owning them. Freeing is reference-aware:
// a value that a live container still holds, or a pinned key name, survives a non-forced free.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/object.h"

namespace veltrane::pdf {

class TPDFStructure {
 public:
  using ResolveCallback = std::function<TPDFObject*(std::int32_t number, std::int32_t generation)>;
  using MakeIndirectCallback = std::function<std::pair<std::int32_t, std::int32_t>(TPDFObject* object)>;

  TPDFStructure();
  ~TPDFStructure();
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  ResolveCallback OnResolve;
  MakeIndirectCallback OnMakeIndirect;
  bool MultiLine = true;
  std::string PrecisionPattern = "0.0000";
  int Precision = 4;

  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool value);
  TPDFNumeric* NewNumeric(double value);
  TPDFName* NewName(std::string_view text);
  // Key names are pinned; the common ones (Type, Length, MediaBox...) are shared within the pool.
  TPDFName* NewKeyName(std::string_view text);
  TPDFString* NewString(std::string_view bytes, int hexForm = 0);
  TPDFIndRef* NewIndRef(std::int32_t number, std::int32_t generation);
  TPDFDictionary* NewDictionary();
  TPDFArray* NewArray();
  TPDFArray* NewObjectArray(const std::vector<TPDFObject*>& objects, int lastIndex);
  TPDFArray* NewNumberArray(std::initializer_list<double> numbers);
  TPDFArray* NewNumberArray(const std::vector<double>& numbers, int lastIndex);
  TPDFStream* NewStream(std::string bytes);
  // A stream adopting an existing dictionary; /Length is set to the byte count.
  TPDFStream* NewStreamWithDict(TPDFDictionary* dict, std::string bytes);

  // Registers an object made elsewhere; the pool takes ownership.
  void AddObject(TPDFObject* object);
  void FreeObject(TPDFObject* object, bool forced);
  void Reset();
  int ObjectCount() const { return static_cast<int>(items_.size() - dead_); }
  TPDFObject* ObjectAt(int index);
  TPDFName* FindName(std::string_view text);
  void ShiftReferences(std::int32_t delta, bool clearGenerations);
  // First object of the text, registered in this pool; nullptr when the text holds none.
  TPDFObject* ParseObject(std::string_view text);

  // Bookkeeping used by containers: how many live containers hold an object.
  void Hold(TPDFObject* object);
  void Unhold(TPDFObject* object);
  // Frees `root` and whatever below it is no longer held (TPDFObject::Release).
  void ReleaseTree(TPDFObject* root);

 private:
  template <class T, class... Args>
  T* Make(Args&&... args);
  void Destroy(TPDFObject* object);
  void Compact();
  static void CollectChildren(const TPDFObject* object, std::vector<TPDFObject*>& out);

  std::vector<TPDFObject*> items_;  // registration order; nullptr marks a freed slot until compaction
  std::size_t dead_ = 0;
  std::array<TPDFName*, 29> commonKeys_{};
};

}  // namespace veltrane::pdf
