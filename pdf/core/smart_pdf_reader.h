#pragma once
// Direct-access reader of the file merge: reads a PDF's cross-references and
// single objects straight from the open file at the offsets it needs, so a
// merge never holds a whole source in memory.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/object.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

class TSmartPDFReader {
 public:
  enum Error { kNone = 0, kNoHeader = 1, kBadCrossReferences = 2 };

  struct Entry {
    char kind = 0;       // 'n' in use, 'c' compressed, 'f' free, 0 never listed
    int64_t field2 = 0;  // offset, or object-stream number
    int32_t field3 = 0;  // generation, or index in the object stream
  };

  explicit TSmartPDFReader(std::string path) : path_(std::move(path)) {}
  ~TSmartPDFReader();
  TSmartPDFReader(const TSmartPDFReader&) = delete;
  TSmartPDFReader& operator=(const TSmartPDFReader&) = delete;

  bool Open();   // false when the file cannot be opened
  void Close();  // keeps everything read; Fetch reopens the file
  // Reads the header and the whole cross-reference chain; sets error().
  void Read();

  int error() const { return error_; }
  const std::string& version() const { return version_; }
  // Texts of the trailers of the /Prev chain, newest first.
  const std::vector<std::string>& trailers() const { return trailers_; }
  // Highest object number with an in-use or compressed entry (0 for none).
  int HighestNumber() const { return highest_; }
  const Entry* EntryFor(int number) const;
  // Generation to write for an object: its table generation, 0 when compressed.
  int GenerationOf(int number) const;

  // Parses object `number` into `pool`; nullptr when it has no entry, is
  // free or cannot be read. Streams keep their stored bytes.
  TPDFObject* Fetch(int number, TPDFStructure& pool);

  std::string ReadAt(int64_t offset, size_t size);
  int64_t file_size() const { return size_; }

 private:
  int64_t FindStartXRef();
  bool ReadSection(int64_t offset, int depth);
  bool ReadClassicTable(int64_t at);
  bool ReadStreamSection(int64_t at);
  bool TakeTrailer(TPDFDictionary* trailer);
  void Report(int64_t number, char kind, int64_t field2, int64_t field3);
  TPDFObject* ParseExtent(int64_t offset, int number, TPDFStructure& pool);
  TPDFObject* FetchCompressed(int number, const Entry& entry, TPDFStructure& pool);

  std::string path_;
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;  // bytes from the header on
  int64_t base_ = 0;  // where the header starts: offsets count from there
  int error_ = kNone;
  std::string version_;
  std::vector<std::string> trailers_;
  std::vector<Entry> entries_;
  std::vector<int64_t> offsets_;  // in-use offsets and section offsets, sorted
  std::vector<int64_t> visited_sections_;
  int highest_ = 0;
  int fetch_depth_ = 0;

  struct ObjectStream {
    std::string data;
    int64_t first = 0;
    std::vector<std::pair<int, int64_t>> items;  // (number, offset)
  };
  std::map<int, std::shared_ptr<ObjectStream>> object_streams_;
};

// Encryption status of a source; 0 means not encrypted.
class TSmartPDFInfo {
 public:
  explicit TSmartPDFInfo(const TSmartPDFReader& reader);
  int status() const { return status_; }

 private:
  int status_ = 0;
};

}  // namespace veltrane::pdf
