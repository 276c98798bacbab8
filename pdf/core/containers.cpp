// Arrays, dictionaries and streams: the containers of the value family.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "pdf/core/filters.h"
#include "pdf/core/object.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

// Values built in memory could be made to contain themselves; writing stops at this depth.
constexpr int kMaxWriteDepth = 400;
// Nesting depth of AppendPDF on this thread; each thread keeps its own count.
thread_local int writeDepth = 0;

// Counts up on construction and down on destruction, so every return path restores the depth.
struct DepthGuard {
  DepthGuard() { ++writeDepth; }
  ~DepthGuard() { --writeDepth; }
  // Level 401 is the first to be written as null.
  bool TooDeep() const { return writeDepth > kMaxWriteDepth; }
};

bool EndsWithLineFeed(const std::string& s) { return !s.empty() && s.back() == '\n'; }

// Smaller dictionaries (nearly all of them) look keys up with a plain scan: measured, it is as
// fast as hashing up to about this size, and it costs no memory.
constexpr std::size_t kFirstIndexedSize = 48;

}  // namespace

// ---- TPDFArray ----

void TPDFArray::AppendPDF(std::string& out) const {
  DepthGuard guard;
  if (guard.TooDeep()) {
    out += "null";
    return;
  }
  out += "[ ";
  // lineStart is set to where "[ " starts, so the 80-byte limit counts the bracket.
  size_t lineStart = out.size() - 2;
  for (TPDFObject* item : items_) {
    // Null items are left out of the written array.
    if (item == nullptr) continue;
    item->AppendPDF(out);
    // A space separates items unless the item already ended with a line feed, as dictionaries do
    // when written.
    if (!EndsWithLineFeed(out)) out += ' ';
    // Once the current line passes 80 bytes, a line feed starts a new one. A single item longer
    // than that still stays on one line.
    if (out.size() - lineStart > 80) {
      out += '\n';
      lineStart = out.size();
    }
  }
  out += ']';
}

void TPDFArray::Renumber(std::int32_t delta) {
  for (TPDFObject* item : items_) item->Renumber(delta);
}

bool TPDFArray::Holds(const TPDFObject* object) const {
  for (const TPDFObject* item : items_)
    if (item == object) return true;
  return false;
}

void TPDFArray::Add(TPDFObject* object) {
  // An array cannot hold itself directly.
  if (object == nullptr || object == this) return;
  Pool()->Hold(object);
  items_.push_back(object);
}

TPDFObject* TPDFArray::Get(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

TPDFObject* TPDFArray::GetResolved(int index) const {
  TPDFObject* item = Get(index);
  // Resolves one level of indirection; a non-reference item is returned as it is.
  if (item != nullptr && item->Kind() == ObjectKind::IndRef) return static_cast<TPDFIndRef*>(item)->Resolve();
  return item;
}

void TPDFArray::Put(int index, TPDFObject* object) {
  if (index < 0 || index >= Count() || object == nullptr || object == this) return;
  TPDFObject* old = items_[static_cast<size_t>(index)];
  Pool()->Hold(object);
  items_[static_cast<size_t>(index)] = object;
  // The new item is held before the old one is unheld, and the old one reaches ReleaseTree only
  // after leaving the array.
  Pool()->Unhold(old);
  Pool()->ReleaseTree(old);
}

void TPDFArray::Insert(int index, TPDFObject* object) {
  // index == Count() appends at the end.
  if (index < 0 || index > Count() || object == nullptr || object == this) return;
  Pool()->Hold(object);
  items_.insert(items_.begin() + index, object);
}

void TPDFArray::Delete(int index) {
  // Unlink only removes the item and unholds it; Delete also hands the item to ReleaseTree.
  TPDFObject* old = Unlink(index);
  if (old != nullptr) Pool()->ReleaseTree(old);
}

TPDFObject* TPDFArray::Unlink(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  TPDFObject* old = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  Pool()->Unhold(old);
  return old;
}

bool TPDFArray::RemoveObject(const TPDFObject* object, bool byText) {
  if (object == nullptr) return false;
  int index = -1;
  for (int i = 0; i < Count() && index < 0; ++i)
    if (items_[static_cast<size_t>(i)] == object) index = i;
  // Identity is tried first. byText then matches the first item with the same written form, and
  // only that one is deleted.
  if (index < 0 && byText) index = IndexOfText(object);
  if (index < 0) return false;
  Delete(index);
  return true;
}

void TPDFArray::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  TPDFObject* item = items_[static_cast<size_t>(from)];
  // Erase, then insert into the shortened vector: moving 0 to 2 in [A, B, C] gives [B, C, A].
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

int TPDFArray::IndexOfText(const TPDFObject* object) const {
  if (object == nullptr) return -1;
  // Every item is written out again on each call, so the cost grows with the total size of the
  // items.
  const std::string text = object->ToPDF();
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->ToPDF() == text) return i;
  return -1;
}

bool TPDFArray::ContainsText(std::string_view text) const {
  for (const TPDFObject* item : items_)
    if (item->ToPDF() == text) return true;
  return false;
}

void TPDFArray::Clear() {
  std::vector<TPDFObject*> old;
  // The array is emptied before any release, so the releases see an empty array.
  old.swap(items_);
  for (TPDFObject* item : old) {
    Pool()->Unhold(item);
    Pool()->ReleaseTree(item);
  }
}

// ---- TPDFDictionary ----

void TPDFDictionary::AppendPDF(std::string& out) const {
  DepthGuard guard;
  if (guard.TooDeep()) {
    out += "null";
    return;
  }
  const int count = EntryCount();
  // The one-line form is used only for at most one entry with the pool's MultiLine off.
  const bool multi = count > 1 || Pool()->MultiLine;
  out += "<<";
  out += multi ? '\n' : ' ';
  for (const auto& [key, value] : entries_) {
    if (key == nullptr && value == nullptr) continue;  // a removed entry
    if (key == nullptr || value == nullptr) {
      // A half-empty entry is written as a PDF comment line rather than a key without a value.
      out += "% bug \n";
      continue;
    }
    key->AppendPDF(out);
    out += ' ';
    value->AppendPDF(out);
    if (multi && !EndsWithLineFeed(out)) out += '\n';
  }
  // One entry in one-line form comes out as "<< /K v >>".
  if (count == 1 && !multi) out += ' ';
  // Always ends with a line feed, which is what the EndsWithLineFeed checks in writers rely on.
  out += ">>\n";
}

void TPDFDictionary::Renumber(std::int32_t delta) {
  for (auto& entry : entries_)
    if (entry.second != nullptr) entry.second->Renumber(delta);
}

bool TPDFDictionary::Holds(const TPDFObject* object) const {
  if (object == nullptr) return false;
  for (const auto& [key, value] : entries_)
    if (key == object || value == object) return true;
  return false;
}

std::ptrdiff_t TPDFDictionary::Find(std::string_view key) const {
  if (index_) return index_->Find(entries_, key);
  // Without an index, entries are erased immediately, so the scan never meets a null key.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first->Value == key) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void TPDFDictionary::AppendEntry(TPDFName* name, TPDFObject* value) {
  entries_.emplace_back(name, value);
  if (index_) {
    // The index is built from all entries once the count reaches 48, and updated by each later
    // append.
    index_->AddLast(entries_);
  } else if (entries_.size() >= kFirstIndexedSize) {
    index_ = std::make_unique<DictionaryKeyIndex>(entries_);
  }
}

void TPDFDictionary::RemoveEntry(std::size_t position) {
  if (!index_) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    return;
  }
  index_->RemoveAt(entries_, position);
  // Holes are closed in one pass once they are as many as the entries left: a run of removals
  // stays linear in its length.
  if (index_->Holes() * 2 >= entries_.size()) index_->Compact(entries_);
}

void TPDFDictionary::CloseHoles() const {
  // Positional access needs dense entries, so callers that index by position close holes first.
  if (index_ && index_->Holes() > 0) index_->Compact(entries_);
}

void TPDFDictionary::SetValue(std::string_view key, TPDFObject* value) {
  if (value == nullptr || value == this) return;
  const std::ptrdiff_t i = Find(key);
  if (i >= 0) {
    auto& entry = entries_[static_cast<size_t>(i)];
    // Setting the same value again changes nothing.
    if (entry.second == value) return;
    // The value is replaced in place, so the key keeps its position. The old value is unheld but
    // not released here.
    Pool()->Hold(value);
    Pool()->Unhold(entry.second);
    entry.second = value;
    return;
  }
  // A new key is appended, so the entry order is the order of first writes.
  TPDFName* name = Pool()->NewKeyName(key);
  Pool()->Hold(name);
  Pool()->Hold(value);
  AppendEntry(name, value);
}

TPDFObject* TPDFDictionary::GetValue(std::string_view key, bool resolve) const {
  const std::ptrdiff_t i = Find(key);
  if (i < 0) return nullptr;
  TPDFObject* value = entries_[static_cast<size_t>(i)].second;
  if (resolve && value->Kind() == ObjectKind::IndRef) return static_cast<TPDFIndRef*>(value)->Resolve();
  return value;
}

int TPDFDictionary::IndexOf(std::string_view key) const {
  CloseHoles();
  return static_cast<int>(Find(key));
}

TPDFObject* TPDFDictionary::UnlinkAt(std::size_t position) {
  // The pair is copied first, because RemoveEntry may erase the slot or turn it into a hole.
  auto [name, value] = entries_[position];
  RemoveEntry(position);
  Pool()->Unhold(name);
  Pool()->Unhold(value);
  return value;
}

bool TPDFDictionary::Unlink(std::string_view key) {
  const std::ptrdiff_t i = Find(key);
  if (i < 0) return false;
  UnlinkAt(static_cast<size_t>(i));
  return true;
}

bool TPDFDictionary::Delete(std::string_view key) {
  const std::ptrdiff_t i = Find(key);
  if (i < 0) return false;
  TPDFObject* value = UnlinkAt(static_cast<size_t>(i));
  // Only dictionaries and arrays go to ReleaseTree; other values are only unheld.
  if (value->Kind() == ObjectKind::Dictionary || value->Kind() == ObjectKind::Array) Pool()->ReleaseTree(value);
  return true;
}

void TPDFDictionary::Clear() {
  DictionaryKeyIndex::Entries old;
  old.swap(entries_);
  index_.reset();
  for (auto& [name, value] : old) {
    if (name == nullptr) continue;
    Pool()->Unhold(name);
    Pool()->Unhold(value);
    Pool()->ReleaseTree(value);
    // Key names are freed as well once their entries are gone.
    Pool()->FreeObject(name, false);
  }
}

void TPDFDictionary::CopyEntries(TPDFDictionary* source) {
  if (source == nullptr || source == this) return;
  TPDFDictionary* from = source;
  if (source->Pool() != Pool()) {
    // A source from another pool is copied by writing it as text and parsing it into this pool, so
    // no object is shared across pools.
    TPDFObject* parsed = Pool()->ParseObject(source->ToPDF());
    from = parsed != nullptr ? parsed->AsDictionary() : nullptr;
    if (from == nullptr) return;
  }
  // The current entries are unheld but not released.
  for (auto& [name, value] : entries_) {
    Pool()->Unhold(name);
    Pool()->Unhold(value);
  }
  entries_.clear();
  index_.reset();
  entries_.reserve(static_cast<size_t>(from->EntryCount()));
  // Within one pool, the names and values become shared with the source, and each is held once
  // more.
  for (auto& [name, value] : from->entries_) {
    if (name == nullptr) continue;
    Pool()->Hold(name);
    Pool()->Hold(value);
    entries_.emplace_back(name, value);
  }
  if (entries_.size() >= kFirstIndexedSize) index_ = std::make_unique<DictionaryKeyIndex>(entries_);
}

std::pair<TPDFName*, TPDFObject*> TPDFDictionary::EntryAt(int index) const {
  // The index is checked against EntryCount() before holes are closed.
  if (index < 0 || index >= EntryCount()) return {nullptr, nullptr};
  CloseHoles();
  return entries_[static_cast<size_t>(index)];
}

std::string TPDFDictionary::TypeName() const {
  TPDFObject* type = GetValue("Type");
  // Only a Name counts as a type; a string /Type gives an empty result.
  return type != nullptr && type->Kind() == ObjectKind::Name ? static_cast<TPDFName*>(type)->Value : std::string();
}

bool TPDFDictionary::GetNumber(std::string_view key, double& value) const {
  TPDFObject* o = GetValue(key, true);
  if (o == nullptr || o->Kind() != ObjectKind::Numeric) return false;
  value = static_cast<TPDFNumeric*>(o)->Value;
  return true;
}

std::int64_t TPDFDictionary::GetInteger(std::string_view key, std::int64_t fallback) const {
  double v = 0;
  if (!GetNumber(key, v) || !std::isfinite(v)) return fallback;
  // For example, 2.5 becomes 2 and 3.5 becomes 4.
  v = std::nearbyint(v);  // the default rounding mode rounds halves to even
  // 9.2e18 is just below 2^63 (about 9.223e18), so the cast below cannot overflow.
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::string TPDFDictionary::GetText(std::string_view key) const {
  TPDFObject* o = GetValue(key, true);
  if (o == nullptr) return {};
  // A string's raw bytes are returned without text decoding.
  if (o->Kind() == ObjectKind::Name) return static_cast<TPDFName*>(o)->Value;
  if (o->Kind() == ObjectKind::String) return static_cast<TPDFString*>(o)->Value;
  return {};
}

TPDFDictionary* TPDFDictionary::GetDictionary(std::string_view key) const {
  TPDFObject* o = GetValue(key, true);
  return o != nullptr ? o->AsDictionary() : nullptr;
}

TPDFArray* TPDFDictionary::GetArray(std::string_view key) const {
  TPDFObject* o = GetValue(key, true);
  return o != nullptr ? o->AsArray() : nullptr;
}

// ---- TPDFStream ----

TPDFStream::TPDFStream(TPDFStructure* pool, TPDFDictionary* dict) : TPDFObject(pool, ObjectKind::Stream), dict_(dict) {
  // The stream holds its dictionary from construction, and ReplaceDict keeps that holding in step.
  pool->Hold(dict_);
}

void TPDFStream::AppendPDF(std::string& out) const {
  dict_->AppendPDF(out);
  out.reserve(out.size() + Data.size() + 20);
  out += "stream\n";
  // The data are written raw. /Length matches them when they were set through SetData.
  out += Data;
  out += "\nendstream";
}

void TPDFStream::Renumber(std::int32_t delta) { dict_->Renumber(delta); }

void TPDFStream::SetLengthValue(std::size_t length) {
  TPDFObject* current = dict_->GetValue("Length");
  if (current != nullptr && current->Kind() == ObjectKind::Numeric) {
    // An existing numeric Length is updated in place. Anything else, such as an indirect
    // reference, is replaced by a direct number.
    static_cast<TPDFNumeric*>(current)->Value = static_cast<double>(length);
  } else {
    dict_->SetValue("Length", Pool()->NewNumeric(static_cast<double>(length)));
  }
}

void TPDFStream::SetData(std::string bytes) {
  Data = std::move(bytes);
  SetLengthValue(Data.size());
}

void TPDFStream::SetContent(std::string bytes, bool compress) {
  // Decode parameters of an earlier filter would be applied to the new data by readers.
  dict_->Delete("Filter");
  dict_->Delete("DecodeParms");
  dict_->Delete("DP");
  if (compress) {
    // The compressed bytes are stored first, then the single FlateDecode filter is added after the
    // old filters were removed.
    SetData(Deflate(bytes));
    dict_->SetValue("Filter", Pool()->NewName("FlateDecode"));
  } else {
    SetData(std::move(bytes));
  }
}

bool TPDFStream::LoadContentFromFile(const std::string& path, bool compress) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as failure; the fail state that reading to the end of the file leaves is
  // expected.
  if (in.bad()) return false;
  SetContent(std::move(bytes), compress);
  return true;
}

void TPDFStream::ReplaceDict(TPDFDictionary* dict) {
  if (dict == nullptr || dict == dict_) return;
  TPDFDictionary* old = dict_;
  // The new dictionary is held before the old one is unheld and freed.
  Pool()->Hold(dict);
  dict_ = dict;
  Pool()->Unhold(old);
  Pool()->FreeObject(old, true);
}

// The data are decoded again on each call, through DecodeStreamData.
std::string TPDFStream::Decoded() const { return DecodeStreamData(*this); }

}  // namespace veltrane::pdf
