// The BMP run-length codes: a count and a value paint a run (for 4 bits, the value's two indexes
// in turn); a zero count starts an escape: 0 end of line, 1 end of bitmap, 2 a skip right and
// down, 3..255 that many indexes stored as they are, padded to a 16-bit word. Every run and skip
// is checked against the picture and every read against the data; each step consumes at least
// two bytes and writes each pixel at most once, so the work is bounded by data and picture size.
#include "pdf/content/image_bmp_rle.h"

#include <algorithm>

#include "pdf/content/image_decoded.h"

namespace veltrane::pdf {

BmpRunPixels DecodeBmpRuns(std::string_view data, std::size_t width, std::size_t height, unsigned bits, bool topDown) {
  BmpRunPixels out;
  out.indices.assign(width * height, '\0');
  out.coverage.assign(width * height, '\0');
  std::size_t at = 0, x = 0, line = 0;  // `line` counts rows in the file's order
  const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  const auto need = [&](std::size_t n) {
    if (at > data.size() || n > data.size() - at)
      throw ImageDecodeError("a damaged BMP file: the compressed pixels end without an end mark");
  };
  // The first of `count` pixels from the cursor, once they are known to fit in its row.
  const auto start = [&](std::size_t count) {
    if (line >= height) throw ImageDecodeError("a damaged BMP file: compressed pixels below the last row");
    if (count > width - x) throw ImageDecodeError("a damaged BMP file: a run goes past the end of a row");
    return (topDown ? line : height - 1 - line) * width + x;
  };
  const auto put = [&](std::size_t pixel, unsigned index) {
    out.indices[pixel] = static_cast<char>(index);
    out.coverage[pixel] = '\xff';
  };
  const auto nibble = [](unsigned value, std::size_t i) { return i % 2 == 0 ? value >> 4 : value & 15; };
  for (;;) {
    need(2);
    const unsigned count = byte(at), code = byte(at + 1);
    at += 2;
    if (count > 0) {
      const std::size_t first = start(count);
      for (std::size_t i = 0; i < count; ++i) put(first + i, bits == 8 ? code : nibble(code, i));
      x += count;
    } else if (code == 0) {
      x = 0;
      if (line < height) ++line;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      need(2);
      const std::size_t right = byte(at), down = byte(at + 1);
      at += 2;
      if (right > width - x || down > height - line)
        throw ImageDecodeError("a damaged BMP file: a skip goes past the end of the picture");
      x += right, line += down;
    } else {
      const std::size_t stored = bits == 8 ? code : (code + 1) / 2;
      need(stored);
      const std::size_t first = start(code);
      for (std::size_t i = 0; i < code; ++i)
        put(first + i, bits == 8 ? byte(at + i) : nibble(byte(at + i / 2), i));
      x += code;
      at = std::min(data.size(), at + stored + stored % 2);
    }
  }
  return out;
}

}  // namespace veltrane::pdf
