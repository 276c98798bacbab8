// TPDFDocument: one open PDF document: its pool, its table of indirect objects, its trailer,
// its page tree and the hook for its security handler. Objects are parsed lazily from the file
// image on first use, and saving copies every object nobody touched byte for byte.
//
//   veltrane::pdf::TPDFDocument doc;
//   if (!doc.LoadFromFile("in.pdf")) {                 // never throws on damaged input
//     std::cerr << doc.LastErrorText() << "\n";       // doc.LastError() is a TPDFErrorKind
//     return;
//   }
//   TPDFDictionary* catalog = doc.Catalog();           // /Root, resolved
//   TPDFDictionary* page = doc.PageTree().FindPage(1); // 1-based; nullptr outside the range
//   double width = doc.PageTree().PageWidth();         // of the selected page (page 1 after load)
//
//   TPDFStructure& pool = doc.Pool();                  // every new value is made by the pool
//   TPDFStream* content = pool.NewStream("");
//   content->SetContent("0 0 m 100 100 l S", /*compress=*/true);
//   TPDFIndRef* ref = doc.NewReference(content);       // becomes object max+1, generation 0
//   page->SetValue("Contents", ref);
//   doc.SetInfoEntry("Title", "Quarterly report");     // Windows-1252 text, stored as PDFDocEncoding
//   doc.SaveToFile("out.pdf");                         // temp file + rename; false on failure
//
// Failures never escape as exceptions: loading returns false and leaves the document empty with
// LastError()/LastErrorText() set; damage met on the way is reported through Warnings().
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/object.h"
#include "pdf/core/page_tree.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

class TPDFDocument;
class CountingWriter;

// Why an operation failed; exit codes and messages are chosen from this, never from text.
enum class TPDFErrorKind { None, Damaged, Password, Unsupported, IO, Internal };
const char* ErrorKindName(TPDFErrorKind kind);

// One indirect object of the document.
class TPDFIndObj {
 public:
  TPDFDocument* Document = nullptr;
  std::int32_t Number = 0;
  std::int32_t Generation = 0;
  bool Loaded = false;
  TPDFObject* Object = nullptr;  // nullptr until loaded
  std::size_t RawOffset = 0;     // extent of its text in the file image
  std::size_t RawLength = 0;
  bool Compressed = false;       // stored inside an object stream
  std::int32_t StreamNumber = 0;
  std::int32_t StreamIndex = 0;
  bool Decrypted = false;        // crypt state: false = as stored, true = decrypted in memory
};

// The security handler's hooks into loading and saving. The document works without one (an
// /Encrypt entry then means "unsupported"); the standard handler installs itself through
// TPDFDocument::SetSecurityHandler.
class TPDFSecurityHandler {
 public:
  virtual ~TPDFSecurityHandler() = default;
  // 0 not encrypted, 1 supported standard handler, 2 encrypted otherwise.
  virtual int EncryptionMode() = 0;
  // After a successful load: try the empty password.
  virtual void AfterLoad() {}
  // Before objects are extracted from an object stream: decrypt it when a password is accepted.
  virtual void PrepareObjectStream(TPDFIndObj& objectStream) {}
  // An object was parsed (it is in stored form): decipher it when a password is accepted.
  virtual void AfterObjectLoaded(TPDFIndObj& object) {}
  // Writing an object in mode 1: append its enciphered text and return true, or return false
  // to have it written as it is in memory.
  virtual bool WriteObjectBody(TPDFIndObj& object, std::string& out) { return false; }
  // Compact saving in mode 1: true when the object is plain in memory and would be enciphered
  // when written, so that it may go into an object stream enciphered as a whole.
  virtual bool PlainInMemory(const TPDFIndObj& object) { return false; }
  // Before an information entry is read in mode 1; false when it cannot be read (no password).
  virtual bool PrepareInfoRead() { return false; }
  // The document was cleared.
  virtual void Reset() {}
};

// The standard handler every document starts with (security_handler.cpp).
std::unique_ptr<TPDFSecurityHandler> MakeStandardSecurity(TPDFDocument& document);

// Receives the bytes of a saved document.
class TPDFOutput {
 public:
  virtual ~TPDFOutput() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
};

class TPDFDocument {
 public:
  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // ---- life cycle ----
  void Clear();
  void NewDocumentTemplate();
  bool LoadFromFile(const std::string& path);
  bool LoadFromStream(std::istream& in);
  bool LoadFromMemory(std::string bytes);
  // Writes to a temporary file beside `path` and renames it; on failure nothing is left behind.
  bool SaveToFile(const std::string& path);
  bool WriteTo(TPDFOutput& out);
  std::string WriteToString();
  // Parses every object not yet parsed; saving then writes all of them from the model.
  void LoadAllObjects();
  // Drops the parsed object of an entry (nothing may hold it); it is read from the file again
  // when next asked for. Lets a caller walk a large file with flat memory.
  void UnloadObject(TPDFIndObj& entry);
  // Forgets the decoded object streams, so that they are read again (after a password).
  void ForgetObjectStreams() { objectStreams_.clear(); }

  // ---- objects ----
  TPDFStructure& Pool() { return *pool_; }
  TPDFDictionary* Trailer() { return trailer_; }
  TPDFDictionary* Catalog();
  TPDFDictionary* Pages();
  TPDFDictionary* InfoDict();
  TPDFArray* EnsureID();
  TPDFIndObj* AddIndirect(TPDFObject* object);
  TPDFIndRef* NewReference(TPDFObject* object);
  TPDFIndObj* AddIndirectAs(TPDFObject* object, std::int32_t number, std::int32_t generation);
  TPDFIndObj* FindIndObj(std::int32_t number, std::int32_t generation) const;
  TPDFObject* Resolve(std::int32_t number, std::int32_t generation);
  TPDFObject* LoadObject(TPDFIndObj& entry);
  // The bytes of an object as stored: its extent in the file, or "N G obj\r" + its slice of
  // the decoded object stream.
  std::string RawObjectText(TPDFIndObj& entry);
  const std::vector<std::unique_ptr<TPDFIndObj>>& Objects() const { return objects_; }
  std::int32_t HighestObjectNumber() const { return maxNumber_; }

  // ---- information entries (Windows-1252 text) ----
  void SetInfoEntry(std::string_view key, std::string_view text);
  std::string GetInfoEntry(std::string_view key);

  // ---- properties ----
  const std::string& Version() const { return version_; }
  void SetVersion(std::string version);
  bool VersionSet() const { return versionSet_; }
  bool Linearized() const { return linearized_; }
  bool Hybrid() const { return hybrid_; }
  // The cross-reference data could not be used and were rebuilt by scanning the file.
  bool Repaired() const { return repaired_; }
  const std::string& FileImage() const { return image_; }
  const std::vector<std::size_t>& SectionOffsets() const { return sectionOffsets_; }
  TPDFPageTree& PageTree() { return *pageTree_; }
  // Rebuilds the page tree over the catalog's /Pages and selects page 1.
  void RebuildPageTree();

  // ---- encryption hook ----
  int EncryptionMode();
  // Why the document must not be changed, "" when it may: new content written into a document
  // whose objects stay enciphered (a handler we cannot use, a password not given) is damage.
  std::string CannotChangeReason();
  static constexpr const char* kUnusableEncryption = "encrypted with a security handler this engine cannot use";
  static constexpr const char* kPasswordNotGiven = "encrypted, and the password it needs was not given";
  void SetSecurityHandler(std::unique_ptr<TPDFSecurityHandler> handler);
  TPDFSecurityHandler* SecurityHandler() { return security_.get(); }
  std::string Password;  // empty, or '!' followed by the accepted password

  // ---- diagnostics ----
  TPDFErrorKind LastError() const { return lastError_; }
  const std::string& LastErrorText() const { return lastErrorText_; }
  // What of the file could not be read (objects skipped or read as null): the saved document
  // differs from the file there.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  std::size_t SuppressedWarnings() const { return suppressedWarnings_; }
  void Warn(std::string text);

  // Fixed document ID and dates so that tests can compare output bytes.
  bool Reproducible = false;
  // Saving packs objects into object streams with a cross-reference stream and deflates
  // streams stored without a filter (document_save_compact.cpp): smaller files, version 1.5 up.
  bool Compact = false;

  static constexpr std::size_t kMaxWarnings = 100;

 private:
  friend class TDocumentLoader;
  bool Fail(TPDFErrorKind kind, std::string text);
  bool WriteCompact(CountingWriter& out);
  bool LoadImage();
  // The first pass: the cross-reference walk and the object table; "" when they can be used,
  // else what is wrong and where.
  std::string ReadObjectTable();
  // The second pass (document_repair.cpp): rebuilds the object table and trailer from the
  // "N G obj" headers and trailers found in the file, after `damage` stopped the first pass.
  bool Repair(const std::string& damage);
  void ResetObjectTable();
  // Objects held in the object streams the repair found.
  void AddScannedObjectStreams();
  // Why the document leads to no pages ("" when it does).
  std::string MissingPagesReason();
  // Bytes of stream data from `dataStart`: /Length when the data end at "endstream" there,
  // else up to "endstream" (warned); npos when there is neither (length < 0: unusable).
  std::size_t StreamDataLength(std::int32_t number, std::string_view text, std::size_t dataStart, double length);
  // Reads the version and returns where the header starts.
  std::size_t ReadHeaderVersion();
  void CheckLinearized();
  void IndexObject(TPDFIndObj* entry);
  void SetSize(double size);
  struct ObjectStreamCache {
    std::string data;                 // decoded object stream
    std::size_t first = 0;            // /First
    std::vector<std::int64_t> index;  // pairs of object number and offset
  };
  const ObjectStreamCache* DecodedObjectStream(std::int32_t number);

  std::unique_ptr<TPDFStructure> pool_;
  TPDFDictionary* trailer_ = nullptr;
  std::vector<std::unique_ptr<TPDFIndObj>> objects_;
  std::unordered_map<std::uint64_t, TPDFIndObj*> byKey_;  // (number << 32 | generation)
  std::int32_t maxNumber_ = 0;
  std::unique_ptr<TPDFPageTree> pageTree_;
  std::unique_ptr<TPDFSecurityHandler> security_;
  std::string image_;
  std::string version_ = "1.4";
  bool versionSet_ = false;
  bool linearized_ = false;
  bool hybrid_ = false;
  bool repaired_ = false;
  std::string damage_;  // what made the first pass fail
  std::vector<std::int32_t> scannedObjectStreams_;  // newest last
  std::vector<std::size_t> sectionOffsets_;
  std::unordered_map<std::int32_t, std::unique_ptr<ObjectStreamCache>> objectStreams_;
  int loadDepth_ = 0;
  TPDFErrorKind lastError_ = TPDFErrorKind::None;
  std::string lastErrorText_;
  // Set when an object was parsed only in part (nested deeper than the parser follows): such a
  // document is not written, as the shortened object would stand for the whole one.
  std::string cutObject_;
  std::vector<std::string> warnings_;
  std::size_t suppressedWarnings_ = 0;
};

// Windows-1252 bytes to the bytes stored in an information entry, and back (a permutation).
std::string InfoTextToStored(std::string_view text);
std::string InfoTextFromStored(std::string_view stored);

}  // namespace veltrane::pdf
