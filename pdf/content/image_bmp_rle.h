#pragma once
// Run-length coded BMP pixels (8-bit and 4-bit palette pictures, as older paint programs write
// them), unpacked to one palette index per byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::pdf {

struct BmpRunPixels {
  std::string indices;  // width x height palette indexes, top row first
  // Per pixel 255 where the data set it, 0 where a skip or an early end left it out; those
  // pixels hold index 0.
  std::string coverage;
};

// `data` runs from the pixel offset to the end of the file; `bits` is 8 or 4. The caller has
// checked the size against the image limits. Throws ImageDecodeError for a damaged stream.
BmpRunPixels DecodeBmpRuns(std::string_view data, std::size_t width, std::size_t height, unsigned bits, bool topDown);

}  // namespace veltrane::pdf
