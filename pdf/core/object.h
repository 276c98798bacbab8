// The PDF value family. Every value of a document lives in its pool (TPDFStructure), which owns
// it; containers hold plain, non-owning pointers to values of the same pool. A reference is a
// number/generation pair that the pool resolves through the document.
//
//   TPDFDictionary* page = pool.NewDictionary();
//   page->SetValue("Type", pool.NewName("Page"));
//   page->SetValue("MediaBox", pool.NewNumberArray({0, 0, 612, 792}));
//   page->ToPDF();  // "<<\n/Type /Page\n/MediaBox [ 0 0 612 792 ]\n>>\n"
//
// All texts are bytes: names, strings and stream data are never converted to or from Unicode here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/dictionary_key_index.h"

namespace veltrane::pdf {

class TPDFStructure;
class TPDFDictionary;
class TPDFArray;
class TPDFStream;
class TPDFName;
class TPDFString;
class TPDFNumeric;
class TPDFBoolean;
class TPDFIndRef;

enum class ObjectKind : std::uint8_t { Null, Boolean, Numeric, Name, String, Array, Dictionary, Stream, IndRef };

class TPDFObject {
 public:
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;
  virtual ~TPDFObject() = default;

  ObjectKind Kind() const { return kind_; }
  // 'D' dictionary, 'N' name, 'A' array, 'S' stream, 'I' reference, 0 for the others.
  char KindTag() const;

  // The object's PDF text; AppendPDF adds it to an existing buffer without a copy.
  std::string ToPDF() const;
  virtual void AppendPDF(std::string& out) const = 0;
  // Adds delta to the number of every reference at or below this object.
  virtual void Renumber(std::int32_t delta) {}
  // True when this container directly holds `object` (key, value, item or stream dictionary).
  virtual bool Holds(const TPDFObject* object) const { return false; }
  // Frees this object and everything below it that nothing outside still holds (pinned names stay).
  void Release();

  TPDFStructure* Pool() const { return pool_; }
  bool Indirect = false;
  std::int32_t Number = 0;
  std::int32_t Generation = 0;
  std::uint8_t AESState = 0;

  // Checked downcasts: nullptr when the object is of another kind.
  TPDFDictionary* AsDictionary();
  TPDFArray* AsArray();
  TPDFStream* AsStream();
  TPDFName* AsName();
  TPDFString* AsString();
  TPDFNumeric* AsNumeric();
  TPDFBoolean* AsBoolean();
  TPDFIndRef* AsIndRef();
  bool IsNull() const { return kind_ == ObjectKind::Null; }

 protected:
  TPDFObject(TPDFStructure* pool, ObjectKind kind) : pool_(pool), kind_(kind) {}
  bool pinned_ = false;  // key names: never freed by a non-forced release

 private:
  friend class TPDFStructure;
  TPDFStructure* pool_;
  ObjectKind kind_;
  std::uint32_t holders_ = 0; // live containers of the pool that hold this object
  std::uint32_t slot_ = 0;    // position in the pool's registration order
};

class TPDFNull final : public TPDFObject {
 public:
  explicit TPDFNull(TPDFStructure* pool) : TPDFObject(pool, ObjectKind::Null) {}
  void AppendPDF(std::string& out) const override;
};

class TPDFBoolean final : public TPDFObject {
 public:
  TPDFBoolean(TPDFStructure* pool, bool value) : TPDFObject(pool, ObjectKind::Boolean), Value(value) {}
  void AppendPDF(std::string& out) const override;
  bool Value;
};

class TPDFNumeric final : public TPDFObject {
 public:
  TPDFNumeric(TPDFStructure* pool, double value) : TPDFObject(pool, ObjectKind::Numeric), Value(value) {}
  void AppendPDF(std::string& out) const override;
  double Value;
};

class TPDFName final : public TPDFObject {
 public:
  TPDFName(TPDFStructure* pool, std::string value) : TPDFObject(pool, ObjectKind::Name), Value(std::move(value)) {}
  void AppendPDF(std::string& out) const override;
  bool Pinned() const;
  std::string Value;  // without the slash, #xx escapes resolved
};

class TPDFString final : public TPDFObject {
 public:
  TPDFString(TPDFStructure* pool, std::string value, int hexForm)
      : TPDFObject(pool, ObjectKind::String), Value(std::move(value)), HexForm(hexForm) {}
  void AppendPDF(std::string& out) const override;
  std::string Value;  // bytes, escapes resolved; may hold NUL
  int HexForm;        // 0 literal (...), 1 hexadecimal <...>
};

class TPDFIndRef final : public TPDFObject {
 public:
  TPDFIndRef(TPDFStructure* pool, std::int32_t number, std::int32_t generation)
      : TPDFObject(pool, ObjectKind::IndRef), RefNumber(number), RefGeneration(generation) {}
  void AppendPDF(std::string& out) const override;
  void Renumber(std::int32_t delta) override { RefNumber += delta; }
  // The referenced object through the pool's resolver; nullptr when there is none.
  TPDFObject* Resolve() const;
  std::int32_t RefNumber;
  std::int32_t RefGeneration;
};

class TPDFArray final : public TPDFObject {
 public:
  explicit TPDFArray(TPDFStructure* pool) : TPDFObject(pool, ObjectKind::Array) {}
  void AppendPDF(std::string& out) const override;
  void Renumber(std::int32_t delta) override;
  bool Holds(const TPDFObject* object) const override;

  void Add(TPDFObject* object);
  int Count() const { return static_cast<int>(items_.size()); }
  TPDFObject* Get(int index) const;
  // Get with a reference resolved through the pool.
  TPDFObject* GetResolved(int index) const;
  void Put(int index, TPDFObject* object);     // releases the old item
  void Insert(int index, TPDFObject* object);  // index beyond the end is ignored
  void Delete(int index);                      // releases the item
  // Removes the first item that is `object`, or whose text equals its text when byText.
  bool RemoveObject(const TPDFObject* object, bool byText = false);
  void Move(int from, int to);
  int IndexOfText(const TPDFObject* object) const;
  bool ContainsText(std::string_view text) const;
  void Reserve(int n) { items_.reserve(items_.size() + static_cast<size_t>(n > 0 ? n : 0)); }
  void Clear();
  // Removes the item without releasing it.
  TPDFObject* Unlink(int index);

 private:
  std::vector<TPDFObject*> items_;
};

class TPDFDictionary final : public TPDFObject {
 public:
  explicit TPDFDictionary(TPDFStructure* pool) : TPDFObject(pool, ObjectKind::Dictionary) {}
  void AppendPDF(std::string& out) const override;
  void Renumber(std::int32_t delta) override;
  bool Holds(const TPDFObject* object) const override;

  void SetValue(std::string_view key, TPDFObject* value);
  TPDFObject* GetValue(std::string_view key, bool resolve = false) const;
  int IndexOf(std::string_view key) const;
  bool Unlink(std::string_view key);
  bool Delete(std::string_view key);
  void Clear();
  void CopyEntries(TPDFDictionary* source);
  int EntryCount() const { return static_cast<int>(entries_.size() - (index_ ? index_->Holes() : 0)); }
  std::pair<TPDFName*, TPDFObject*> EntryAt(int index) const;
  std::string TypeName() const;
  // Number rounded half to even; `fallback` when absent or not a number.
  std::int64_t GetInteger(std::string_view key, std::int64_t fallback) const;
  // A name's value or a string's bytes (references resolved), else empty.
  std::string GetText(std::string_view key) const;
  // Typed access with references resolved; nullptr when absent or of another kind.
  TPDFDictionary* GetDictionary(std::string_view key) const;
  TPDFArray* GetArray(std::string_view key) const;
  bool GetNumber(std::string_view key, double& value) const;

  std::size_t EndOffset = 0;  // position just after ">>" in the parsed text

 private:
  // Position of the key in entries_, -1 when absent.
  std::ptrdiff_t Find(std::string_view key) const;
  void AppendEntry(TPDFName* name, TPDFObject* value);
  void RemoveEntry(std::size_t position);
  // Removes the entry without releasing anything; returns its value.
  TPDFObject* UnlinkAt(std::size_t position);
  // Closes the holes removals left, so that positions are entry indexes again.
  void CloseHoles() const;

  // In written order. Once the index exists a removed entry is a hole (null key) until CloseHoles.
  mutable DictionaryKeyIndex::Entries entries_;
  std::unique_ptr<DictionaryKeyIndex> index_;  // built once the dictionary grows large
};

class TPDFStream final : public TPDFObject {
 public:
  TPDFStream(TPDFStructure* pool, TPDFDictionary* dict);
  void AppendPDF(std::string& out) const override;
  void Renumber(std::int32_t delta) override;
  bool Holds(const TPDFObject* object) const override { return object != nullptr && object == dict_; }

  TPDFDictionary* Dict() const { return dict_; }
  const std::string& Raw() const { return Data; }
  void SetData(std::string bytes);
  // With compress the bytes are deflated and /Filter becomes /FlateDecode; without, /Filter goes.
  void SetContent(std::string bytes, bool compress);
  bool LoadContentFromFile(const std::string& path, bool compress);
  void ReplaceDict(TPDFDictionary* dict);
  // The bytes after applying /Filter (unknown filters pass the data through).
  std::string Decoded() const;

  std::string Data;  // exactly as stored in the file, still encoded

 private:
  void SetLengthValue(std::size_t length);
  TPDFDictionary* dict_;
};

// Number text used by the object writer: cut (not rounded) to `precision` decimals,
// trailing zeros dropped, locale-independent. 612 -> "612", 1.23456 -> "1.2345", 1e20 -> "0".
void AppendNumber(std::string& out, double value, int precision);
// A literal string "(...)" with the escapes readers need: \b \t \n \f \r \( \) \\.
void AppendLiteralString(std::string& out, std::string_view bytes);
// Number reading of the file layer: digits, one '.', a leading '-'; anything else reads 0.
double ReadNumberText(std::string_view text);

// Adds the values directly below `object` to `out`: array items, dictionary values, a stream's
// dictionary. References are not followed; walks of the object graph resolve them themselves.
void AppendChildren(TPDFObject* object, std::vector<TPDFObject*>& out);

}  // namespace veltrane::pdf
