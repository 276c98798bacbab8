// TPDFDocument: life cycle, the table of indirect objects, the catalog, the ID and the
// information entries. Loading is in document_load.cpp, saving in document_save.cpp.
#include "pdf/core/document.h"

#include <chrono>
#include <charconv>

#include "pdf/core/md5.h"

namespace veltrane::pdf {

namespace {

std::uint64_t ObjectKey(std::int32_t number, std::int32_t generation) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) | static_cast<std::uint32_t>(generation);
}

// Windows-1252 byte -> PDFDocEncoding byte: 25 characters moved to their PDFDocEncoding code,
// 9 fill-ins placing the bytes without a counterpart on the codes left free.
struct InfoStorageTable {
  // toStored maps a Windows-1252 byte to the byte kept in an information entry, and fromStored
  // maps it back; fromStored is filled only from toStored.
  unsigned char toStored[256];
  unsigned char fromStored[256];
  InfoStorageTable() {
    // Starts from the identity, so every byte that no pair below names maps to itself.
    for (int i = 0; i < 256; ++i) toStored[i] = static_cast<unsigned char>(i);
    static const unsigned char moves[][2] = {
        {0x80, 0xA0}, {0x82, 0x91}, {0x83, 0x86}, {0x84, 0x8C}, {0x85, 0x83}, {0x86, 0x81}, {0x87, 0x82},
        {0x88, 0x1A}, {0x89, 0x8B}, {0x8A, 0x97}, {0x8B, 0x88}, {0x8C, 0x96}, {0x8E, 0x99}, {0x91, 0x8F},
        {0x92, 0x90}, {0x93, 0x8D}, {0x94, 0x8E}, {0x95, 0x80}, {0x96, 0x85}, {0x97, 0x84}, {0x98, 0x1F},
        {0x99, 0x92}, {0x9A, 0x9D}, {0x9B, 0x89}, {0x9F, 0x98},
        {0x1A, 0x9F}, {0x1F, 0x87}, {0x81, 0x8A}, {0x8D, 0x93}, {0x8F, 0x94}, {0x90, 0x95}, {0x9D, 0xAD},
        {0xA0, 0x9A}, {0xAD, 0x9B}};
    // Each pair overwrites the identity slot of its source byte.
    for (const auto& m : moves) toStored[m[0]] = m[1];
    // Builds the inverse by walking every source byte; it is a true inverse only while toStored is
    // a permutation, with each stored byte reached exactly once.
    for (int i = 0; i < 256; ++i) fromStored[toStored[i]] = static_cast<unsigned char>(i);
  }
};

// A function-local static is built once, on first use, and C++ makes that initialisation
// thread-safe.
const InfoStorageTable& StorageTable() {
  static const InfoStorageTable table;
  return table;
}

// UTF-16 code unit -> Windows-1252 byte ('?' when the character has none).
char ToWindows1252(std::uint32_t c) {
  // Code units below 0x80 and those from 0xA0 to 0xFF keep their value as the byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  static const std::uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // A linear search over the 32 codes of bytes 0x80 to 0x9F, where the index found is the byte's
  // offset from 0x80; zero entries mark bytes with no character, and c != 0 keeps them from
  // matching.
  for (int i = 0; i < 32; ++i)
    if (high[i] == c && c != 0) return static_cast<char>(0x80 + i);
  // Everything else becomes '?', including code units 0x80 to 0x9F themselves, since no table
  // entry holds them.
  return '?';
}

// The trailer's dictionary under `key`; a new indirect one is made when it has none.
TPDFDictionary* TrailerDictionary(TPDFDocument& doc, std::string_view key) {
  // An existing dictionary under the key is returned as it is.
  if (TPDFDictionary* existing = doc.Trailer()->GetDictionary(key)) return existing;
  // Otherwise a fresh dictionary becomes the next indirect object and the trailer refers to it, so
  // later calls find it.
  TPDFDictionary* fresh = doc.Pool().NewDictionary();
  doc.Trailer()->SetValue(key, doc.NewReference(fresh));
  return fresh;
}

}  // namespace

const char* ErrorKindName(TPDFErrorKind kind) {
  switch (kind) {
    case TPDFErrorKind::None: return "none";
    case TPDFErrorKind::Damaged: return "damaged";
    case TPDFErrorKind::Password: return "password";
    case TPDFErrorKind::Unsupported: return "unsupported";
    case TPDFErrorKind::IO: return "I/O";
    case TPDFErrorKind::Internal: return "internal";
  }
  // Reached only for a value outside the enumerators.
  return "internal";
}

// Same length as the input; each byte is replaced through toStored.
std::string InfoTextToStored(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(StorageTable().toStored[static_cast<unsigned char>(c)]);
  return out;
}

std::string InfoTextFromStored(std::string_view stored) {
  std::string out(stored);
  for (char& c : out) c = static_cast<char>(StorageTable().fromStored[static_cast<unsigned char>(c)]);
  return out;
}

TPDFDocument::TPDFDocument() : pool_(std::make_unique<TPDFStructure>()) {
  // The pool resolves references and makes objects indirect through these callbacks, which capture
  // this; the destructor therefore resets the pool before the document goes away.
  pool_->OnResolve = [this](std::int32_t number, std::int32_t generation) { return Resolve(number, generation); };
  pool_->OnMakeIndirect = [this](TPDFObject* object) {
    TPDFIndObj* entry = AddIndirect(object);
    // Reports (0, 0) when AddIndirect refuses, which happens for a null object or one already
    // indirect.
    return entry != nullptr ? std::make_pair(entry->Number, entry->Generation) : std::make_pair(0, 0);
  };
  // Runs before the security handler exists, so ResetObjectTable skips the handler's Reset on this
  // first call.
  Clear();
  security_ = MakeStandardSecurity(*this);
}

TPDFDocument::~TPDFDocument() {
  // Tears down in order: first the page tree, then the entries, then the pool whose callbacks
  // point at this document.
  pageTree_.reset();
  objects_.clear();
  pool_.reset();
}

void TPDFDocument::ResetObjectTable() {
  pageTree_ = std::make_unique<TPDFPageTree>(*this, nullptr);
  objectStreams_.clear();
  // The old trailer lived in the pool, so a new one is made from the reset pool below.
  pool_->Reset();
  objects_.clear();
  byKey_.clear();
  maxNumber_ = 0;
  trailer_ = pool_->NewDictionary();
  sectionOffsets_.clear();
  scannedObjectStreams_.clear();
  hybrid_ = false;
  cutObject_.clear();
  // The accepted password goes with the object table, and the handler is told to forget its state
  // too.
  Password.clear();
  if (security_) security_->Reset();
}

void TPDFDocument::Clear() {
  ResetObjectTable();
  image_.clear();
  // shrink_to_fit hands back the old file image's memory, not just its length.
  image_.shrink_to_fit();
  version_ = "1.4";
  versionSet_ = false;
  linearized_ = false;
  repaired_ = false;
  damage_.clear();
}

void TPDFDocument::Warn(std::string text) {
  // Once kMaxWarnings (100) are kept, later warnings are only counted; the 105th call leaves the
  // count of suppressed warnings at 5.
  if (warnings_.size() >= kMaxWarnings) {
    ++suppressedWarnings_;
    return;
  }
  warnings_.push_back(std::move(text));
}

bool TPDFDocument::Fail(TPDFErrorKind kind, std::string text) {
  // Always returns false, so a caller can write return Fail(...).
  lastError_ = kind;
  lastErrorText_ = std::move(text);
  return false;
}

void TPDFDocument::SetVersion(std::string version) {
  version_ = std::move(version);
  versionSet_ = true;
}

void TPDFDocument::IndexObject(TPDFIndObj* entry) {
  // emplace leaves an entry already under the same key in place, so the first entry indexed for a
  // number and generation wins.
  byKey_.emplace(ObjectKey(entry->Number, entry->Generation), entry);
  if (entry->Number > maxNumber_) maxNumber_ = entry->Number;
}

TPDFIndObj* TPDFDocument::FindIndObj(std::int32_t number, std::int32_t generation) const {
  auto it = byKey_.find(ObjectKey(number, generation));
  return it == byKey_.end() ? nullptr : it->second;
}

TPDFObject* TPDFDocument::Resolve(std::int32_t number, std::int32_t generation) {
  TPDFIndObj* entry = FindIndObj(number, generation);
  if (entry == nullptr) return nullptr;
  // Lazy loading: an entry not yet loaded is parsed by LoadObject on first use; an unknown number
  // and generation give nullptr.
  return entry->Loaded ? entry->Object : LoadObject(*entry);
}

void TPDFDocument::SetSize(double size) {
  TPDFObject* current = trailer_->GetValue("Size");
  // A numeric /Size is updated in place, keeping the same object; any other value is replaced by a
  // new numeric.
  if (current != nullptr && current->AsNumeric() != nullptr) {
    current->AsNumeric()->Value = size;
  } else {
    trailer_->SetValue("Size", pool_->NewNumeric(size));
  }
}

// Refuses null objects and those already indirect. The new object takes the highest number plus
// one, generation 0; with objects 1 to 4 it becomes 5 and /Size becomes 6.
TPDFIndObj* TPDFDocument::AddIndirect(TPDFObject* object) {
  if (object == nullptr || object->Indirect) return nullptr;
  TPDFObject* size = trailer_->GetValue("Size", true);
  if (size == nullptr || size->AsNumeric() == nullptr) trailer_->SetValue("Size", pool_->NewNumeric(1));
  auto entry = std::make_unique<TPDFIndObj>();
  entry->Document = this;
  entry->Number = maxNumber_ + 1;
  entry->Generation = 0;
  entry->Loaded = true;
  entry->Object = object;
  object->Indirect = true;
  object->Number = entry->Number;
  object->Generation = 0;
  TPDFIndObj* raw = entry.get();
  objects_.push_back(std::move(entry));
  IndexObject(raw);
  SetSize(raw->Number + 1.0);
  return raw;
}

// An object that is already indirect gets a new reference to its existing number rather than a
// second number; null gives nullptr.
TPDFIndRef* TPDFDocument::NewReference(TPDFObject* object) {
  TPDFIndObj* entry = AddIndirect(object);
  if (entry == nullptr) {
    if (object == nullptr || !object->Indirect) return nullptr;
    return pool_->NewIndRef(object->Number, object->Generation);
  }
  return pool_->NewIndRef(entry->Number, entry->Generation);
}

// Takes a caller-chosen number, which must be positive, and replaces any entry indexed under the
// same number and generation.
TPDFIndObj* TPDFDocument::AddIndirectAs(TPDFObject* object, std::int32_t number, std::int32_t generation) {
  if (object == nullptr || number <= 0) return nullptr;
  auto entry = std::make_unique<TPDFIndObj>();
  entry->Document = this;
  entry->Number = number;
  entry->Generation = generation;
  entry->Loaded = true;
  entry->Object = object;
  object->Indirect = true;
  object->Number = number;
  object->Generation = generation;
  TPDFIndObj* raw = entry.get();
  objects_.push_back(std::move(entry));
  byKey_[ObjectKey(number, generation)] = raw;
  if (number > maxNumber_) maxNumber_ = number;
  SetSize(static_cast<double>(objects_.size()));
  return raw;
}

TPDFDictionary* TPDFDocument::Catalog() { return TrailerDictionary(*this, "Root"); }

// nullptr when the catalog has no /Pages dictionary.
TPDFDictionary* TPDFDocument::Pages() { return Catalog()->GetDictionary("Pages"); }

TPDFDictionary* TPDFDocument::InfoDict() { return TrailerDictionary(*this, "Info"); }

// An existing /ID array is kept; otherwise both elements are the same string, a digest of the time
// text.
TPDFArray* TPDFDocument::EnsureID() {
  TPDFObject* id = trailer_->GetValue("ID", true);
  if (id != nullptr && id->AsArray() != nullptr) return id->AsArray();
  // The current time as a day count since 1899-12-30 with up to 15 significant digits.
  double days = 45000.5;
  // With Reproducible the fixed day value is used, so the ID bytes repeat from run to run.
  if (!Reproducible) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    days = std::chrono::duration<double>(now).count() / 86400.0 + 25569.0;
  }
  char text[64];
  // to_chars writes no terminator; res.ptr marks where the text ends.
  auto res = std::to_chars(text, text + sizeof text, days, std::chars_format::general, 15);
  TPDFString* digest = pool_->NewString(Md5Bytes(std::string_view(text, static_cast<std::size_t>(res.ptr - text))), 1);
  TPDFArray* array = pool_->NewArray();
  array->Add(digest);
  array->Add(digest);
  trailer_->SetValue("ID", array);
  return array;
}

int TPDFDocument::EncryptionMode() {
  if (security_) return security_->EncryptionMode();
  // Without a handler, any /Encrypt entry makes the document mode 2, which cannot be used.
  return trailer_->GetValue("Encrypt") != nullptr ? 2 : 0;
}

std::string TPDFDocument::CannotChangeReason() {
  switch (EncryptionMode()) {
    case 0: return {};
    // Mode 1 allows changes only once a password was accepted, that is, when Password is not
    // empty.
    case 1: return Password.empty() ? kPasswordNotGiven : "";
    default: return kUnusableEncryption;
  }
}

void TPDFDocument::SetSecurityHandler(std::unique_ptr<TPDFSecurityHandler> handler) { security_ = std::move(handler); }

void TPDFDocument::RebuildPageTree() {
  TPDFDictionary* root = trailer_->GetDictionary("Root");
  TPDFDictionary* pages = root != nullptr ? root->GetDictionary("Pages") : nullptr;
  pageTree_ = std::make_unique<TPDFPageTree>(*this, pages);
  pageTree_->SelectPage(1);
}

// After Clear the highest number is 0, so the four AddIndirect calls give pages 1, page 2, catalog
// 3 and info 4, which the fixed references below rely on.
void TPDFDocument::NewDocumentTemplate() {
  Clear();
  version_ = "1.4";
  TPDFStructure& p = *pool_;
  TPDFDictionary* pages = p.NewDictionary();
  TPDFDictionary* page = p.NewDictionary();
  TPDFDictionary* catalog = p.NewDictionary();
  TPDFDictionary* info = p.NewDictionary();
  AddIndirect(pages);
  AddIndirect(page);
  AddIndirect(catalog);
  AddIndirect(info);
  pages->SetValue("Type", p.NewName("Pages"));
  pages->SetValue("Count", p.NewNumeric(1));
  TPDFArray* kids = p.NewArray();
  kids->Add(p.NewIndRef(2, 0));
  pages->SetValue("Kids", kids);
  page->SetValue("Type", p.NewName("Page"));
  page->SetValue("Parent", p.NewIndRef(1, 0));
  page->SetValue("MediaBox", p.NewNumberArray({0, 0, 612, 792}));
  page->SetValue("CropBox", p.NewNumberArray({0, 0, 612, 792}));
  TPDFDictionary* resources = p.NewDictionary();
  TPDFArray* procSet = p.NewArray();
  for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) procSet->Add(p.NewName(name));
  resources->SetValue("ProcSet", procSet);
  page->SetValue("Resources", resources);
  catalog->SetValue("Type", p.NewName("Catalog"));
  catalog->SetValue("Pages", p.NewIndRef(1, 0));
  trailer_->SetValue("Root", p.NewIndRef(3, 0));
  trailer_->SetValue("Info", p.NewIndRef(4, 0));
  // 5 is the highest number, 4, plus one, the same value AddIndirect already left.
  trailer_->SetValue("Size", p.NewNumeric(5));
  EnsureID();
  // Runs after /Root is set, so the tree sees the new /Pages and selects its single page.
  RebuildPageTree();
}

void TPDFDocument::SetInfoEntry(std::string_view key, std::string_view text) {
  // Documents in any encryption mode are left unchanged, with no report.
  if (EncryptionMode() != 0) return;
  TPDFDictionary* info = InfoDict();
  if (text.empty()) {
    info->Delete(key);
    return;
  }
  // Text starting with the bytes FE FF is stored unchanged; any other text is mapped through
  // toStored.
  std::string stored = text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF
                           ? std::string(text)
                           : InfoTextToStored(text);
  TPDFObject* current = info->GetValue(key, true);
  // An existing string keeps its object and gets the new bytes.
  if (current != nullptr && current->AsString() != nullptr) {
    current->AsString()->Value = std::move(stored);
    return;
  }
  // A stream value is emptied before the key is set to a new string.
  if (current != nullptr && current->AsStream() != nullptr) current->AsStream()->SetData(std::string());
  info->SetValue(key, pool_->NewString(stored, 0));
}

std::string TPDFDocument::GetInfoEntry(std::string_view key) {
  const int mode = EncryptionMode();
  // Mode 2, or mode 1 without a readable entry, gives an empty string.
  if (mode == 2) return {};
  if (mode == 1 && (security_ == nullptr || !security_->PrepareInfoRead())) return {};
  TPDFObject* infoObject = trailer_->GetValue("Info", true);
  TPDFDictionary* info = infoObject != nullptr ? infoObject->AsDictionary() : nullptr;
  if (info == nullptr) return {};
  TPDFObject* value = info->GetValue(key, true);
  if (value == nullptr) return {};
  std::string bytes;
  if (value->AsString() != nullptr) {
    bytes = value->AsString()->Value;
  } else if (value->AsStream() != nullptr) {
    bytes = value->AsStream()->Decoded();
  } else {
    return {};
  }
  // UTF-16BE after the FE FF mark: each pair of bytes is one code unit, and an odd trailing byte
  // is dropped. For example, FE FF 00 41 20 AC gives "A" followed by byte 0x80.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::string out;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      std::uint32_t unit = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
      // A high surrogate with at least two more bytes after it takes those bytes too and yields
      // one '?'; a high surrogate in the last pair reaches ToWindows1252, which also gives '?'.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
        i += 2;  // a surrogate pair: one character outside the code page
        out += '?';
        continue;
      }
      out += ToWindows1252(unit);
    }
    return out;
  }
  // Bytes without the mark are mapped back through fromStored.
  return InfoTextFromStored(bytes);
}

}  // namespace veltrane::pdf
