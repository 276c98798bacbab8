/*
 * Holds one process-wide set of image limits in a function-local static that every reader and
 * writer shares, checks picture sizes against it, works out the packed size of a decoded row, and
 * drops alpha samples that carry no information.
 */
#include "pdf/content/image_limits.h"

#include <algorithm>

#include "pdf/content/image_decoded.h"

namespace veltrane::pdf {
namespace {

ImageLimits& Limits() {
  static ImageLimits limits;
  return limits;
}

}  // namespace

const ImageLimits& CurrentImageLimits() { return Limits(); }
void SetImageLimits(const ImageLimits& limits) { Limits() = limits; }

void CheckImageSize(std::uint64_t width, std::uint64_t height) {
  const ImageLimits& limits = Limits();
  if (width == 0 || height == 0) throw ImageDecodeError("the picture has no size");
  // The product is only reached once both sides are within maxSide, so with the default 65535 it
  // stays below 2^32.
  if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
    throw ImageDecodeError("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels; at most " + std::to_string(limits.maxPixels) + " pixels)");
}

int DecodedImage::Components() const {
  if (colorSpace == "DeviceRGB") return 3;
  if (colorSpace == "DeviceCMYK") return 4;
  return 1;
}

std::size_t DecodedImage::RowBytes() const {
  // Rows are padded to whole bytes: a 10-pixel RGB row at 1 bit is 30 bits, and (30 + 7) / 8 gives
  // 4 bytes.
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(Components()) *
              static_cast<std::size_t>(bitsPerComponent) + 7) / 8;
}

void DropUselessAlpha(DecodedImage& image) {
  if (image.alpha.empty()) return;
  const auto first = static_cast<unsigned char>(image.alpha[0]);
  // Only a mask that is entirely 0 or entirely 255 is cleared; a constant value in between is
  // kept.
  if ((first == 0 || first == 255) &&
      std::all_of(image.alpha.begin(), image.alpha.end(), [&](char c) { return static_cast<unsigned char>(c) == first; }))
    image.alpha.clear();
}

}  // namespace veltrane::pdf
