#pragma once
// The byte sink of saving: passes bytes on to a TPDFOutput and counts them, so that offsets can
// be taken; after the first failed write it only counts.

#include <cstddef>
#include <string_view>

#include "pdf/core/document.h"

namespace veltrane::pdf {

class CountingWriter {
 public:
  explicit CountingWriter(TPDFOutput& out) : out_(out) {}
  void Write(std::string_view bytes) {
    if (ok_ && !bytes.empty()) ok_ = out_.Write(bytes.data(), bytes.size());
    position_ += bytes.size();
  }
  std::size_t Position() const { return position_; }
  bool Ok() const { return ok_; }

 private:
  TPDFOutput& out_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace veltrane::pdf
