#pragma once
// Writes a merged PDF object by object and ends it with a classic
// cross-reference table built from what was written.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::pdf {

class TSmartPDFWriter {
 public:
  explicit TSmartPDFWriter(std::FILE* out) : out_(out) {}

  // "%PDF-1.4" and the binary comment line.
  void WriteHeader();
  // "n g obj" LF, body, LF unless the body ends with one, "endobj" LF.
  void WriteObject(int number, int generation, std::string_view body);
  // Cross-reference table of the objects written (one subsection per run of
  // consecutive numbers), then the trailer text and startxref.
  void WriteTrailer(std::string_view trailer_text);

  bool failed() const { return failed_ || std::ferror(out_) != 0; }
  int64_t position() const { return position_; }

 private:
  void Put(std::string_view bytes);
  std::FILE* out_;
  int64_t position_ = 0;
  bool failed_ = false;
  std::vector<int> numbers_;
  std::vector<int> generations_;
  std::vector<int64_t> positions_;
};

// The cross-reference table text for objects written at `positions`
// (parallel lists, any order); object 0 heads the run that starts at 0.
std::string CrossReferenceTable(std::vector<int> numbers, const std::vector<int>& generations,
                                const std::vector<int64_t>& positions);

}  // namespace veltrane::pdf
