// JPEG: the file is stored as it is (/DCTDecode); a bounded walk over its markers finds the size,
// the number of components and the JFIF density.
#include <cstdint>

#include "pdf/content/image_decoded.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

unsigned Byte(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned Be16(std::string_view b, std::size_t at) { return Byte(b, at) << 8 | Byte(b, at + 1); }

}  // namespace

DecodedImage DecodeJpeg(std::string_view bytes) {
  DecodedImage image;
  image.sourceKind = 1;
  int components = 0;
  std::size_t at = 2;  // after SOI
  // Every step moves at least two bytes on, so the walk ends within the file.
  while (at < bytes.size() && Byte(bytes, at) == 0xFF) {
    while (at < bytes.size() && Byte(bytes, at) == 0xFF) ++at;  // fill bytes
    if (at >= bytes.size()) break;
    const unsigned marker = Byte(bytes, at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > bytes.size()) break;
    const std::size_t length = Be16(bytes, at);
    // A length below 2 would not move the walk on.
    if (length < 2) break;
    const std::size_t data = at + 2, size = length - 2;
    if (marker >= 0xC0 && marker <= 0xC3) {
      if (size >= 6 && data + 6 <= bytes.size()) {
        image.height = static_cast<int>(Be16(bytes, data + 1));
        image.width = static_cast<int>(Be16(bytes, data + 3));
        components = static_cast<int>(Byte(bytes, data + 5));
      }
      break;
    }
    if (marker == 0xE0 && size >= 12 && data + 12 <= bytes.size() && bytes.substr(data, 5) == std::string_view("JFIF\0", 5)) {
      image.resolutionUnit = static_cast<int>(Byte(bytes, data + 7)) + 1;
      image.resolutionX = static_cast<int>(Be16(bytes, data + 8));
      image.resolutionY = static_cast<int>(Be16(bytes, data + 10));
    }
    at += length;
  }
  if (image.width == 0 || image.height == 0) throw ImageDecodeError("a JPEG file without width or height");
  CheckImageSize(static_cast<std::uint64_t>(image.width), static_cast<std::uint64_t>(image.height));
  // Two components have no PDF colour space; the object would not render.
  if (components != 1 && components != 3 && components != 4)
    throw ImageDecodeError("a JPEG file with " + std::to_string(components) + " colour components");
  image.colorSpace = components == 1 ? "DeviceGray" : components == 4 ? "DeviceCMYK" : "DeviceRGB";
  // CMYK JPEG files are written with inverted values by the programs that make them.
  if (components == 4) image.decode = {1, 0, 1, 0, 1, 0, 1, 0};
  image.coding = ImageCoding::Dct;
  image.strips.push_back({image.height, std::string(bytes)});
  return image;
}

}  // namespace veltrane::pdf
