// TPDFObjectScan: the second pass over a file whose cross-reference data cannot be used. It walks
// the file image once, front to back, and finds every "N G obj" header and every trailer (classic
// ones and the dictionaries of cross-reference streams). Stream data are stepped over, by /Length
// when the data end at "endstream" there and up to the next "endstream" otherwise, so that bytes
// inside a stream are never taken for objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::pdf {

class TPDFStructure;

struct TScannedObject {
  std::int32_t number = 0;
  std::int32_t generation = 0;
  std::size_t offset = 0;   // of the header
  std::size_t end = 0;      // just after its "endobj", 0 when that does not follow the object
  bool objectStream = false;
};

struct TScannedTrailer {
  std::size_t offset = 0;
  std::string text;  // the dictionary, written out
};

class TPDFObjectScan {
 public:
  explicit TPDFObjectScan(std::string_view image) : image_(image) {}
  void Run();
  // In file order: a later definition of a number is the newer one.
  const std::vector<TScannedObject>& Objects() const { return objects_; }
  const std::vector<TScannedTrailer>& Trailers() const { return trailers_; }
  // Where "xref" tables and trailers start: an object's text ends there at the latest.
  const std::vector<std::size_t>& Boundaries() const { return boundaries_; }

 private:
  bool ReadHeader(std::size_t objWord, TScannedObject& object) const;
  // Reads the object whose header ends at `pos`; returns where scanning goes on.
  std::size_t ReadBody(std::size_t pos, TScannedObject& object);
  std::size_t ReadTrailer(std::size_t word);

  std::string_view image_;
  std::vector<TScannedObject> objects_;
  std::vector<TScannedTrailer> trailers_;
  std::vector<std::size_t> boundaries_;
  TPDFStructure* pool_ = nullptr;  // for the dictionaries read while scanning
  int parsedInPool_ = 0;
  std::size_t endobj_ = 0;  // the next "endobj" at or after the object being read
};

}  // namespace veltrane::pdf
