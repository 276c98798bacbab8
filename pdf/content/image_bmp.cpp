// BMP: a bounded reader of our own for uncompressed and bit-field pictures of 1, 4, 8, 16, 24
// and 32 bits and run-length coded ones of 4 and 8 bits. Every offset and row is checked against
// the file before it is read.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pdf/content/image_bmp_rle.h"
#include "pdf/content/image_decoded.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

// Each read calls Need first, which throws instead of reading past the end. The check is written
// as n > size - at so that a huge offset cannot wrap around.
struct BmpBytes {
  std::string_view b;
  std::uint32_t U16(std::size_t at) const { return Need(at, 2), static_cast<std::uint32_t>(B(at) | B(at + 1) << 8); }
  std::uint32_t U32(std::size_t at) const { return Need(at, 4), U16(at) | U16(at + 2) << 16; }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  unsigned B(std::size_t at) const { return static_cast<unsigned char>(b[at]); }
  void Need(std::size_t at, std::size_t n) const {
    if (at > b.size() || n > b.size() - at) throw ImageDecodeError("a damaged BMP file: it ends early");
  }
};

// A colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  // shift is the position of the mask's lowest set bit and max is the field's largest value:
  // 0x7C00 gives shift 10 and max 31. A zero mask leaves max 0, so Get returns 0.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = m >> shift;
  }
  unsigned Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    // Rounds value*255/max: a 5-bit value of 16 gives (16*255+15)/31 = 132.
    return static_cast<unsigned>((static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
  }
};

// 2835 per metre gives lround(72.009) = 72.
int PerInch(std::uint32_t perMetre) { return static_cast<int>(std::lround(perMetre / 39.370079)); }

}  // namespace

DecodedImage DecodeBmp(std::string_view bytes) {
  const BmpBytes f{bytes};
  // The pixel offset is at 10 and the header size at 14. A 12-byte header is the short form, with
  // 16-bit sizes, 3-byte palette entries and no compression field.
  const std::uint32_t pixelsAt = f.U32(10), header = f.U32(14);
  if (header < 12 || header > 1024) throw ImageDecodeError("a damaged BMP file: unknown header");
  const bool core = header == 12;
  const std::int64_t width = core ? f.U16(18) : f.I32(18);
  const std::int64_t rawHeight = core ? static_cast<std::int16_t>(f.U16(20)) : f.I32(22);
  const std::uint32_t bits = core ? f.U16(24) : f.U16(28), compression = core ? 0 : f.U32(30);
  // A negative height marks rows stored top first; otherwise the last row comes first in the file.
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0) throw ImageDecodeError("a damaged BMP file: no size");
  CheckImageSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  if (compression > 3 && compression != 6) throw ImageDecodeError("a BMP file with an unsupported compression");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw ImageDecodeError("a BMP file with " + std::to_string(bits) + " bits per pixel");
  // Run-length coding 1 requires 8 bits per pixel and coding 2 requires 4.
  const bool runs = compression == 1 || compression == 2;
  if (runs && bits != (compression == 1 ? 8u : 4u))
    throw ImageDecodeError("a damaged BMP file: run-length coding of " + std::to_string(bits) + " bits per pixel");

  DecodedImage image;
  image.sourceKind = 2;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  if (!core) {
    const std::uint32_t xppm = f.U32(38), yppm = f.U32(42);
    // When one axis has no value it borrows the other's. The unit is 2 only when both were given,
    // and 1 otherwise.
    image.resolutionX = PerInch(xppm != 0 ? xppm : yppm);
    image.resolutionY = PerInch(yppm != 0 ? yppm : xppm);
    image.resolutionUnit = xppm != 0 && yppm != 0 ? 2 : 1;
  }
  // Bit fields follow a 40-byte header; the longer headers hold them themselves.
  std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000u;
  // Codings 3 and 6 read the masks stored after the 40-byte header part. There are four masks for
  // coding 6 or a header of at least 56 bytes; otherwise there are three and alpha stays off.
  if (compression == 3 || compression == 6) {
    const int count = compression == 6 || header >= 56 ? 4 : 3;
    for (int i = 0; i < count; ++i) masks[i] = f.U32(14 + 40 + 4 * static_cast<std::size_t>(i));
    if (count == 3) masks[3] = 0;
  }

  std::string palette;  // RGB triples
  if (bits <= 8) {
    // The palette starts after the header, or after the three masks when they follow a 40-byte
    // header. A colour count of 0 or more than 2^bits becomes 2^bits. Entries past the file's end
    // are dropped, and entry() returns 0 for an index beyond the palette.
    const std::size_t entrySize = core ? 3 : 4, at = 14 + header + (compression == 3 && header == 40 ? 12 : 0);
    std::uint32_t count = core ? 0 : f.U32(46);
    if (count == 0 || count > (1u << bits)) count = 1u << bits;
    for (std::uint32_t i = 0; i < count && at + (i + 1) * entrySize <= bytes.size(); ++i) {
      const std::size_t e = at + i * entrySize;
      // Entries are stored as blue, green, red and kept as RGB.
      palette += {bytes[e + 2], bytes[e + 1], bytes[e]};
    }
    if (palette.empty()) throw ImageDecodeError("a damaged BMP file: no palette");
  }
  const auto entry = [&](unsigned i, int c) -> char {
    return i * 3 < palette.size() ? palette[i * 3 + static_cast<unsigned>(c)] : '\0';
  };

  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Run-length coded pixels are unpacked first, one index per byte, top row first.
  BmpRunPixels unpacked;
  if (runs) {
    f.Need(pixelsAt, 0);
    unpacked = DecodeBmpRuns(bytes.substr(pixelsAt), w, h, bits, topDown);
  }
  const unsigned sampleBits = runs ? 8 : bits;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits take (240+31)/32*4 = 32 bytes. Unpacked runs
  // use one byte per pixel with no padding.
  const std::size_t stride = runs ? w : (w * bits + 31) / 32 * 4;
  if (!runs) f.Need(pixelsAt, stride * h);
  // row(y) gives picture row y counted from the top, reading bottom-up files from the end.
  const auto row = [&](std::size_t y) {
    if (runs) return reinterpret_cast<const unsigned char*>(unpacked.indices.data() + stride * y);
    return reinterpret_cast<const unsigned char*>(bytes.data() + pixelsAt + stride * (topDown ? y : h - 1 - y));
  };
  std::string samples;
  // An 8-bit palette whose entry i is (i,i,i) lets the indexes be used directly as grey levels.
  bool greyRamp = bits == 8 && palette.size() == 256 * 3;
  for (unsigned i = 0; greyRamp && i < 256; ++i)
    greyRamp = static_cast<unsigned char>(entry(i, 0)) == i && static_cast<unsigned char>(entry(i, 1)) == i &&
               static_cast<unsigned char>(entry(i, 2)) == i;
  // Each of the first two entries must be a grey of 0 or 255. The packed bits are copied
  // unchanged.
  if (bits == 1 && palette.size() >= 6 && palette.substr(0, 6).find_first_not_of(std::string("\0\xff", 2)) == std::string::npos &&
      palette[0] == palette[1] && palette[1] == palette[2] && palette[3] == palette[4] && palette[4] == palette[5]) {
    // Black and white: the bits are kept, the palette order becomes the /Decode.
    image.colorSpace = "DeviceGray";
    image.bitsPerComponent = 1;
    image.decode = palette[0] == '\0' ? std::vector<int>{0, 1} : std::vector<int>{1, 0};
    const std::size_t rowBytes = (w + 7) / 8;
    samples.reserve(rowBytes * h);
    for (std::size_t y = 0; y < h; ++y) samples.append(reinterpret_cast<const char*>(row(y)), rowBytes);
  } else if (greyRamp) {
    image.colorSpace = "DeviceGray";
    samples.reserve(w * h);
    for (std::size_t y = 0; y < h; ++y) samples.append(reinterpret_cast<const char*>(row(y)), w);
  } else {
    image.colorSpace = "DeviceRGB";
    samples.resize(w * h * 3);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const bool hasAlpha = (bits == 16 || bits == 32) && masks[3] != 0;
    if (hasAlpha) image.alpha.resize(w * h);
    char* out = samples.data();
    for (std::size_t y = 0; y < h; ++y) {
      const unsigned char* in = row(y);
      for (std::size_t x = 0; x < w; ++x, out += 3) {
        if (bits <= 8) {
          const std::size_t bit = x * sampleBits;
          // The index is taken from the packed bits, high bits first. With 4 bits, pixel 3 starts
          // at bit 12, which is byte 1 shifted by 0: the low nibble.
          const unsigned index = (in[bit / 8] >> (8 - sampleBits - bit % 8)) & ((1u << sampleBits) - 1);
          out[0] = entry(index, 0), out[1] = entry(index, 1), out[2] = entry(index, 2);
        } else if (bits == 24) {
          out[0] = static_cast<char>(in[3 * x + 2]), out[1] = static_cast<char>(in[3 * x + 1]), out[2] = static_cast<char>(in[3 * x]);
        } else {
          // 16-bit and 32-bit pixels are little-endian words, split into channels by the masks.
          const std::uint32_t p = bits == 16 ? static_cast<std::uint32_t>(in[2 * x] | in[2 * x + 1] << 8)
                                             : static_cast<std::uint32_t>(in[4 * x] | in[4 * x + 1] << 8 | in[4 * x + 2] << 16) |
                                                   static_cast<std::uint32_t>(in[4 * x + 3]) << 24;
          out[0] = static_cast<char>(red.Get(p)), out[1] = static_cast<char>(green.Get(p)), out[2] = static_cast<char>(blue.Get(p));
          if (hasAlpha) image.alpha[y * w + x] = static_cast<char>(alpha.Get(p));
        }
      }
    }
    // Many writers leave the fourth byte at 0: such a picture is opaque, not invisible.
    DropUselessAlpha(image);
  }
  if (runs) {
    // Pixels that a skip or an early end of bitmap leaves out show what lies beneath: the image
    // layer turns this alpha into a soft mask, as for 32-bit pixels. Their samples are index 0's
    // colour, which is what a reader that ignores the mask shows.
    image.alpha = std::move(unpacked.coverage);
    DropUselessAlpha(image);
  }
  image.strips.push_back({image.height, std::move(samples)});
  return image;
}

}  // namespace veltrane::pdf
