/*
 * Implements the object pool. Each value is placement-constructed in memory from
 * AllocateObjectMemory and registered in items_, where its slot_ is its index. Hold and Unhold
 * keep each object's holder count. Destroy drops one holder from each child, clears a cached
 * common key that points at the object, and nulls the object's slot. Nulled slots are counted in
 * dead_ until Compact squeezes them out and renumbers slot_. FreeObject frees a single object,
 * ReleaseTree frees downward from a root, and Reset deletes everything without looking at holders
 * or pins.
 */
#include "pdf/core/structure.h"

#include <algorithm>
#include <unordered_map>

#include "pdf/core/object_memory.h"

namespace veltrane::pdf {

namespace {

// Key names that every pool shares instead of making one per dictionary.
constexpr std::array<std::string_view, 29> kCommonKeys = {
    "MediaBox", "Length",   "CropBox",   "Type",       "Subtype",   "Name",      "Pages",   "Page",
    "Parent",   "Font",     "Contents",  "BaseFont",   "PDF",       "Text",      "ImageB",  "ImageC",
    "ImageI",   "Resources", "ProcSet",  "ExtGState",  "Type1",     "TrueType",  "WinAnsiEncoding",
    "Filter",   "FlateDecode", "Annot",  "URI",        "Goto",      "XYZ"};

// Built once on first use; returns the position in kCommonKeys, or -1 for a name that is not
// shared.
int CommonKeyIndex(std::string_view text) {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (size_t i = 0; i < kCommonKeys.size(); ++i) m.emplace(kCommonKeys[i], static_cast<int>(i));
    return m;
  }();
  auto it = index.find(text);
  return it == index.end() ? -1 : it->second;
}

// Mirrors Make: an explicit destructor call, then the raw memory goes back to the allocator.
void DeleteObject(TPDFObject* object) {
  if (object == nullptr) return;
  object->~TPDFObject();
  FreeObjectMemory(object);
}

}  // namespace

TPDFStructure::TPDFStructure() { items_.reserve(1000); }

TPDFStructure::~TPDFStructure() { Reset(); }

template <class T, class... Args>
T* TPDFStructure::Make(Args&&... args) {
  // Every object type is constructed with the pool as its first argument. If the constructor
  // throws, the memory is released and the object is never registered.
  void* memory = AllocateObjectMemory(sizeof(T));
  T* object;
  try {
    object = new (memory) T(this, std::forward<Args>(args)...);
  } catch (...) {
    FreeObjectMemory(memory);
    throw;
  }
  AddObject(object);
  return object;
}

void TPDFStructure::AddObject(TPDFObject* object) {
  if (object == nullptr) return;
  // slot_ stays valid only until Compact renumbers the survivors.
  object->slot_ = static_cast<std::uint32_t>(items_.size());
  items_.push_back(object);
}

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }
TPDFBoolean* TPDFStructure::NewBoolean(bool value) { return Make<TPDFBoolean>(value); }
TPDFNumeric* TPDFStructure::NewNumeric(double value) { return Make<TPDFNumeric>(value); }
TPDFName* TPDFStructure::NewName(std::string_view text) { return Make<TPDFName>(std::string(text)); }
TPDFString* TPDFStructure::NewString(std::string_view bytes, int hexForm) {
  return Make<TPDFString>(std::string(bytes), hexForm);
}
TPDFIndRef* TPDFStructure::NewIndRef(std::int32_t number, std::int32_t generation) {
  return Make<TPDFIndRef>(number, generation);
}
TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }
TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }

TPDFName* TPDFStructure::NewKeyName(std::string_view text) {
  // A common key returns the cached instance on every later call; any other key name gets a fresh
  // pinned name each time. Pinning shields the name from non-forced frees and from ReleaseTree.
  int common = CommonKeyIndex(text);
  if (common >= 0 && commonKeys_[static_cast<size_t>(common)] != nullptr) return commonKeys_[static_cast<size_t>(common)];
  TPDFName* name = NewName(text);
  name->pinned_ = true;
  if (common >= 0) commonKeys_[static_cast<size_t>(common)] = name;
  return name;
}

TPDFArray* TPDFStructure::NewObjectArray(const std::vector<TPDFObject*>& objects, int lastIndex) {
  TPDFArray* array = NewArray();
  // lastIndex is inclusive and clamped to the vector: lastIndex 2 over five objects adds three,
  // and -1 adds none.
  for (int i = 0; i <= lastIndex && i < static_cast<int>(objects.size()); ++i) array->Add(objects[static_cast<size_t>(i)]);
  return array;
}

TPDFArray* TPDFStructure::NewNumberArray(std::initializer_list<double> numbers) {
  TPDFArray* array = NewArray();
  for (double n : numbers) array->Add(NewNumeric(n));
  return array;
}

TPDFArray* TPDFStructure::NewNumberArray(const std::vector<double>& numbers, int lastIndex) {
  TPDFArray* array = NewArray();
  for (int i = 0; i <= lastIndex && i < static_cast<int>(numbers.size()); ++i)
    array->Add(NewNumeric(numbers[static_cast<size_t>(i)]));
  return array;
}

TPDFStream* TPDFStructure::NewStream(std::string bytes) {
  // The stream gets its own new empty dictionary.
  TPDFStream* stream = Make<TPDFStream>(NewDictionary());
  stream->SetData(std::move(bytes));
  return stream;
}

TPDFStream* TPDFStructure::NewStreamWithDict(TPDFDictionary* dict, std::string bytes) {
  if (dict == nullptr) dict = NewDictionary();
  TPDFStream* stream = Make<TPDFStream>(dict);
  stream->SetData(std::move(bytes));
  return stream;
}

void TPDFStructure::Hold(TPDFObject* object) {
  // Objects of another pool are ignored, so their counts are never touched.
  if (object != nullptr && object->pool_ == this) ++object->holders_;
}

void TPDFStructure::Unhold(TPDFObject* object) {
  // The count never drops below zero, even when Unhold is called more often than Hold.
  if (object != nullptr && object->pool_ == this && object->holders_ > 0) --object->holders_;
}

void TPDFStructure::CollectChildren(const TPDFObject* object, std::vector<TPDFObject*>& out) {
  // A dictionary contributes both its keys and its values; a stream contributes only its
  // dictionary; scalars contribute nothing.
  switch (object->Kind()) {
    case ObjectKind::Array: {
      auto* array = static_cast<const TPDFArray*>(object);
      for (int i = 0; i < array->Count(); ++i) out.push_back(array->Get(i));
      break;
    }
    case ObjectKind::Dictionary: {
      auto* dict = static_cast<const TPDFDictionary*>(object);
      for (int i = 0; i < dict->EntryCount(); ++i) {
        auto [key, value] = dict->EntryAt(i);
        out.push_back(key);
        out.push_back(value);
      }
      break;
    }
    case ObjectKind::Stream:
      out.push_back(static_cast<const TPDFStream*>(object)->Dict());
      break;
    default:
      break;
  }
}

// Removes one object from the pool; the objects it held lose one holder but stay alive.
void TPDFStructure::Destroy(TPDFObject* object) {
  std::vector<TPDFObject*> children;
  CollectChildren(object, children);
  for (TPDFObject* child : children) Unhold(child);
  // Without this, NewKeyName would hand out the cached pointer after the name is deleted.
  if (object->Kind() == ObjectKind::Name && object->pinned_) {
    int common = CommonKeyIndex(static_cast<TPDFName*>(object)->Value);
    if (common >= 0 && commonKeys_[static_cast<size_t>(common)] == object) commonKeys_[static_cast<size_t>(common)] = nullptr;
  }
  // The slot check counts an object as dead only once.
  if (object->slot_ < items_.size() && items_[object->slot_] == object) {
    items_[object->slot_] = nullptr;
    ++dead_;
  }
  DeleteObject(object);
  // Keep the registration array dense enough that ObjectAt stays cheap.
  if (dead_ > 4096 && dead_ * 2 > items_.size()) Compact();
}

void TPDFStructure::Compact() {
  // Survivors keep their registration order and get new slot_ numbers.
  size_t out = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == nullptr) continue;
    items_[i]->slot_ = static_cast<std::uint32_t>(out);
    items_[out++] = items_[i];
  }
  items_.resize(out);
  dead_ = 0;
}

void TPDFStructure::FreeObject(TPDFObject* object, bool forced) {
  // An object of another pool, or one no longer registered, is left alone.
  if (object == nullptr || object->pool_ != this) return;
  if (object->slot_ >= items_.size() || items_[object->slot_] != object) return;
  // A non-forced free spares pinned and held objects; a forced free overrides only the pin.
  if (!forced && (object->pinned_ || object->holders_ > 0)) return;
  // A forced free of a value that a container still points at would leave that container with a
  // dangling pointer; such a value stays alive until the pool is reset.
  if (forced && object->holders_ > 0) return;
  Destroy(object);
}

void TPDFStructure::ReleaseTree(TPDFObject* root) {
  if (root == nullptr || root->pool_ != this || root->pinned_ || root->holders_ > 0) return;
  if (root->slot_ >= items_.size() || items_[root->slot_] != root) return;
  std::vector<TPDFObject*> pending{root};
  std::vector<TPDFObject*> children;
  while (!pending.empty()) {
    TPDFObject* object = pending.back();
    pending.pop_back();
    children.clear();
    // Children are collected before Destroy deletes the object. Destroy's Unhold can bring a
    // child's count to zero, which makes it eligible below; a child still held by another
    // container stays.
    CollectChildren(object, children);
    Destroy(object);
    for (TPDFObject* child : children) {
      // The slot test also skips a child that appears twice and was already destroyed. It stays
      // correct after a compaction inside Destroy, because Compact updates slot_.
      if (child != nullptr && child->pool_ == this && child->holders_ == 0 && !child->pinned_ &&
          child->slot_ < items_.size() && items_[child->slot_] == child)
        pending.push_back(child);
    }
  }
}

void TPDFStructure::Reset() {
  // Deletes every registered object whatever its holders or pin, then restores the formatting
  // settings to their defaults.
  for (TPDFObject* object : items_) DeleteObject(object);
  items_.clear();
  dead_ = 0;
  commonKeys_.fill(nullptr);
  MultiLine = true;
  PrecisionPattern = "0.0000";
  Precision = 4;
}

TPDFObject* TPDFStructure::ObjectAt(int index) {
  // Compacting first makes indices count live objects only, matching ObjectCount.
  if (dead_ > 0) Compact();
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(index)] : nullptr;
}

TPDFName* TPDFStructure::FindName(std::string_view text) {
  // Linear scan; returns the earliest registered match.
  for (TPDFObject* object : items_)
    if (object != nullptr && object->Kind() == ObjectKind::Name && static_cast<TPDFName*>(object)->Value == text)
      return static_cast<TPDFName*>(object);
  return nullptr;
}

// For example, delta 10 turns every 3 0 R into 13 0 R; unregistered references are not touched.
void TPDFStructure::ShiftReferences(std::int32_t delta, bool clearGenerations) {
  for (TPDFObject* object : items_) {
    if (object == nullptr || object->Kind() != ObjectKind::IndRef) continue;
    auto* ref = static_cast<TPDFIndRef*>(object);
    ref->RefNumber += delta;
    if (clearGenerations) ref->RefGeneration = 0;
  }
}

}  // namespace veltrane::pdf
