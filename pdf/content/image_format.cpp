// Recognising a picture file from its first bytes, and handing it to its decoder.
#include <cstdint>

#include "pdf/content/image.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

// Little-endian reads; each caller checks the length first.
std::uint32_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t Le32(std::string_view b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Requires the 32-bit key at offset 0, and a word at offset 20 equal to the XOR of the ten 16-bit
// words before it.
bool PlaceableMetafile(std::string_view b) {
  if (b.size() < 22 || Le32(b, 0) != 0x9AC6CDD7u) return false;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= Le16(b, i);
  return sum == Le16(b, 20);
}

}  // namespace

// The first test that matches wins. The TIFF test looks at only two bytes, so any other file that
// starts the same way is handed to the TIFF decoder.
ImageFormat DetectImageFormat(std::string_view b) {
  if (PlaceableMetafile(b)) return ImageFormat::PlaceableMetafile;
  if (b.size() >= 44 && Le32(b, 0) == 1 && b.substr(40, 4) == " EMF") return ImageFormat::EnhancedMetafile;
  // Both 16-bit reserved words, at offsets 6 and 8, must also be zero.
  if (b.size() >= 10 && b.substr(0, 2) == "BM" && Le16(b, 6) == 0 && Le16(b, 8) == 0) return ImageFormat::Bmp;
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xD8") return ImageFormat::Jpeg;
  if (b.size() >= 2 && (b.substr(0, 2) == "II" || b.substr(0, 2) == "MM")) return ImageFormat::Tiff;
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ImageFormat::Png;
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

// Unknown breaks out of the switch, so its name is "unknown".
const char* ImageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::PlaceableMetafile: return "Windows metafile";
    case ImageFormat::EnhancedMetafile: return "enhanced Windows metafile";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

DecodedImage DecodeImage(std::string_view bytes, int tiffPage) {
  // The size limit is checked before detection, so no decoder sees a file over maxFileBytes.
  if (bytes.size() > CurrentImageLimits().maxFileBytes) throw ImageDecodeError("the picture file is too large");
  // tiffPage is passed on only for TIFF.
  switch (const ImageFormat format = DetectImageFormat(bytes)) {
    case ImageFormat::Jpeg: return DecodeJpeg(bytes);
    case ImageFormat::Png: return DecodePng(bytes);
    case ImageFormat::Gif: return DecodeGif(bytes);
    case ImageFormat::Bmp: return DecodeBmp(bytes);
    case ImageFormat::Tiff: return DecodeTiff(bytes, tiffPage);
    case ImageFormat::PlaceableMetafile:
    case ImageFormat::EnhancedMetafile:
      // Nothing on Linux draws metafiles; the user can save the picture as PNG instead.
      throw ImageDecodeError(std::string("a ") + ImageFormatName(format) +
                             " cannot be used here; save the picture as PNG or JPEG");
    case ImageFormat::Unknown: break;
  }
  throw ImageDecodeError("not a picture file (JPEG, PNG, GIF, TIFF or BMP)");
}

}  // namespace veltrane::pdf
