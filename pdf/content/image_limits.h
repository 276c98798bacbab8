#pragma once
// Limits every image decoder checks before it allocates: a picture file may come from anywhere,
// and its header alone must not make us reserve gigabytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrane::pdf {

struct ImageLimits {
  std::uint32_t maxSide = 65535;          // pixels per row or column
  std::uint64_t maxPixels = 64'000'000;   // width x height (a 8000 x 8000 picture)
  std::size_t maxFileBytes = 256u << 20;  // the picture file itself
};

const ImageLimits& CurrentImageLimits();
// For the fuzz targets, which lower them.
void SetImageLimits(const ImageLimits& limits);

// Throws ImageDecodeError when a picture of this size may not be decoded.
void CheckImageSize(std::uint64_t width, std::uint64_t height);

}  // namespace veltrane::pdf
