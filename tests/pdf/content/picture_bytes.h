/*
 * Each builder returns a whole file as a std::string. PutLe and PutBe write header fields in
 * either byte order. Rows, strips and run codes are taken exactly as given, so callers must pack
 * samples for the depth, supply at least as many rows as the height needs, and keep pixel indexes
 * within the palette.
 */
#pragma once
// Small picture files built byte by byte (or by libpng) for the image decoder tests.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::testing {

// Writes the lowest `bytes` bytes of v, least significant first, and drops any higher bytes, so
// PutLe(s, 0x12345, 2) gives 0x45 then 0x23.
inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutBe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// SOI, a JFIF APP0 (72 dpi), SOF0 of the size and components, EOI: enough for the marker walk.
inline std::string JpegHeader(int width, int height, int components) {
  std::string j = "\xFF\xD8\xFF\xE0";
  PutBe(j, 16, 2);
  j += std::string("JFIF\0\x01\x01\x01", 8);
  PutBe(j, 72, 2), PutBe(j, 72, 2);
  j += std::string(2, '\0');
  j += "\xFF\xC0";
  // The SOF0 length counts itself, the precision, height, width and component count, plus three
  // bytes per component: 3 components give 17.
  PutBe(j, 8 + 3 * static_cast<std::uint32_t>(components), 2);
  j += '\x08';
  PutBe(j, static_cast<std::uint32_t>(height), 2), PutBe(j, static_cast<std::uint32_t>(width), 2);
  j += static_cast<char>(components);
  for (int c = 0; c < components; ++c) j += {static_cast<char>(c + 1), '\x11', '\0'};
  return j + "\xFF\xD9";
}

// A PNG written by libpng: rows of packed samples as the colour type and depth want them.
inline std::string Png(int width, int height, int colorType, int depth, const std::vector<std::string>& rows,
                       bool interlaced = false, const std::string& palette = "", const std::string& trns = "") {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng calls this for each piece of output, and it appends to the string passed as the io
  // pointer. No flush callback is set.
  png_set_write_fn(
      png, &out, [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (size_t i = 0; i + 2 < palette.size(); i += 3)
    colours.push_back({static_cast<png_byte>(palette[i]), static_cast<png_byte>(palette[i + 1]), static_cast<png_byte>(palette[i + 2])});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!trns.empty()) png_set_tRNS(png, info, reinterpret_cast<png_const_bytep>(trns.data()), static_cast<int>(trns.size()), nullptr);
  png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
  std::vector<png_bytep> pointers;
  for (const auto& r : rows) pointers.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(r.data())));
  // libpng reads height row pointers, so rows needs at least that many entries, each already
  // packed. The identity transform writes them unchanged.
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// LZW data that a GIF reader decodes to `pixels`: a clear code before the code size would grow,
// so every code stays a literal of minimum code size + 1 bits.
inline std::string GifLzw(const std::string& pixels, int minCodeSize) {
  // With minCodeSize 3 the clear code is 8, the end code 9, codes are 4 bits, and run is 16 - 8 -
  // 2 = 6. A clear code therefore goes before pixels 0, 6, 12 and so on, which keeps the next free
  // code at 15 or below, so codes stay four bits wide.
  const int clear = 1 << minCodeSize, end = clear + 1, bits = minCodeSize + 1;
  std::string out;
  std::uint32_t acc = 0;
  int have = 0;
  auto put = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << have;
    // Codes are packed least significant bit first: each one lands above the `have` pending bits,
    // and whole bytes are shifted out as soon as eight are ready.
    for (have += bits; have >= 8; have -= 8, acc >>= 8) out += static_cast<char>(acc & 0xFF);
  };
  const int run = (1 << bits) - clear - 2;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % static_cast<size_t>(run) == 0) put(clear);
    put(static_cast<unsigned char>(pixels[i]));
  }
  put(end);
  if (have > 0) out += static_cast<char>(acc & 0xFF);
  std::string blocks(1, static_cast<char>(minCodeSize));
  // The data is cut into sub-blocks of at most 255 bytes, each led by its length. The minimum code
  // size byte comes first, and a zero-length block ends the data.
  for (size_t i = 0; i < out.size(); i += 255) {
    const std::string part = out.substr(i, 255);
    blocks += static_cast<char>(part.size());
    blocks += part;
  }
  return blocks + '\0';
}

struct GifBlock {
  int left, top, width, height;
  std::string pixels;  // colour indexes, stored order
  bool interlaced = false;
};

// A GIF89a with a global table of four colours (black, red, green, blue).
inline std::string Gif(int width, int height, const std::vector<GifBlock>& blocks) {
  std::string g = "GIF89a";
  PutLe(g, static_cast<std::uint32_t>(width), 2), PutLe(g, static_cast<std::uint32_t>(height), 2);
  g += {'\x81', '\0', '\0'};  // global table of 4 entries
  g += std::string("\0\0\0\xff\0\0\0\xff\0\0\0\xff", 12);
  for (const GifBlock& b : blocks) {
    g += ',';
    PutLe(g, static_cast<std::uint32_t>(b.left), 2), PutLe(g, static_cast<std::uint32_t>(b.top), 2);
    PutLe(g, static_cast<std::uint32_t>(b.width), 2), PutLe(g, static_cast<std::uint32_t>(b.height), 2);
    g += b.interlaced ? '\x40' : '\0';
    // Every frame is coded with minimum code size 3, so pixel indexes must stay below the clear
    // code 8.
    g += GifLzw(b.pixels, 3);
  }
  return g + ';';
}

// A BMP with a 40-byte header; rows given top to bottom, padded here.
inline std::string Bmp(int width, int height, int bits, const std::vector<std::string>& rows, const std::string& bgrxPalette = "") {
  // Each row is rounded up to a multiple of four bytes: width 3 at 24 bits gives (72 + 31) / 32 *
  // 4 = 12, and width 5 at 1 bit gives 4.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bits) + 31) / 32 * 4;
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(bgrxPalette.size());
  std::string b = "BM";
  PutLe(b, offset + stride * static_cast<std::uint32_t>(height), 4), PutLe(b, 0, 4), PutLe(b, offset, 4);
  PutLe(b, 40, 4), PutLe(b, static_cast<std::uint32_t>(width), 4), PutLe(b, static_cast<std::uint32_t>(height), 4);
  PutLe(b, 1, 2), PutLe(b, static_cast<std::uint32_t>(bits), 2), PutLe(b, 0, 4), PutLe(b, 0, 4);
  PutLe(b, 3780, 4), PutLe(b, 3780, 4), PutLe(b, static_cast<std::uint32_t>(bgrxPalette.size() / 4), 4), PutLe(b, 0, 4);
  b += bgrxPalette;
  // Rows are stored bottom up, so the last given row is written first. Each row is cut or
  // zero-padded to the stride.
  for (int y = height - 1; y >= 0; --y) {
    std::string row = rows[static_cast<size_t>(y)];
    row.resize(stride, '\0');
    b += row;
  }
  return b;
}

// A run-length coded BMP (compression 1 for 8 bits, 2 for 4 bits) holding `codes` as its pixel
// data; a negative height stores the rows top down.
inline std::string BmpRuns(int width, int height, int bits, const std::string& codes, const std::string& bgrxPalette) {
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(bgrxPalette.size());
  std::string b = "BM";
  PutLe(b, offset + static_cast<std::uint32_t>(codes.size()), 4), PutLe(b, 0, 4), PutLe(b, offset, 4);
  PutLe(b, 40, 4), PutLe(b, static_cast<std::uint32_t>(width), 4), PutLe(b, static_cast<std::uint32_t>(height), 4);
  // A negative height is written as its two's complement bytes. The compression field is 1 for 8
  // bits and 2 for any other depth.
  PutLe(b, 1, 2), PutLe(b, static_cast<std::uint32_t>(bits), 2), PutLe(b, bits == 8 ? 1 : 2, 4);
  PutLe(b, static_cast<std::uint32_t>(codes.size()), 4);
  PutLe(b, 3780, 4), PutLe(b, 3780, 4), PutLe(b, static_cast<std::uint32_t>(bgrxPalette.size() / 4), 4), PutLe(b, 0, 4);
  return b + bgrxPalette + codes;
}

// A little-endian TIFF of one page in the given strips (raw bytes as stored).
inline std::string Tiff(int width, int height, int bits, int samples, int compression, int photometric,
                        int rowsPerStrip, const std::vector<std::string>& strips) {
  std::string t = "II";
  PutLe(t, 42, 2);
  std::string data;
  std::vector<std::uint32_t> offsets, counts;
  const std::uint32_t dataAt = 8;
  for (const auto& s : strips) offsets.push_back(dataAt + static_cast<std::uint32_t>(data.size())), counts.push_back(static_cast<std::uint32_t>(s.size())), data += s;
  // Strip data is padded to an even length, so the offset and count arrays and the directory after
  // them start on a word boundary.
  if (data.size() % 2) data += '\0';
  const std::uint32_t arraysAt = dataAt + static_cast<std::uint32_t>(data.size());
  const std::uint32_t n = static_cast<std::uint32_t>(strips.size());
  // Two strips of 5 and 4 bytes get offsets 8 and 13. Their 9 bytes are padded to 10, so arraysAt
  // is 18, the counts array starts at 26 and ifdAt is 34.
  const std::uint32_t ifdAt = arraysAt + 8 * n;
  PutLe(t, ifdAt, 4);
  t += data;
  for (auto o : offsets) PutLe(t, o, 4);
  for (auto c : counts) PutLe(t, c, 4);
  struct Entry { std::uint16_t tag, type; std::uint32_t count, value; };
  // Entries are in ascending tag order. With one strip, the offset and count sit in the entry
  // itself; with more strips, the entries point at the arrays written after the data.
  const std::vector<Entry> entries = {
      {256, 4, 1, static_cast<std::uint32_t>(width)}, {257, 4, 1, static_cast<std::uint32_t>(height)},
      {258, 3, 1, static_cast<std::uint32_t>(bits)}, {259, 3, 1, static_cast<std::uint32_t>(compression)},
      {262, 3, 1, static_cast<std::uint32_t>(photometric)}, {273, 4, n, n == 1 ? offsets[0] : arraysAt},
      {277, 3, 1, static_cast<std::uint32_t>(samples)}, {278, 4, 1, static_cast<std::uint32_t>(rowsPerStrip)},
      {279, 4, n, n == 1 ? counts[0] : arraysAt + 4 * n}};
  PutLe(t, static_cast<std::uint32_t>(entries.size()), 2);
  for (const Entry& e : entries) {
    PutLe(t, e.tag, 2), PutLe(t, e.type, 2), PutLe(t, e.count, 4);
    // A single SHORT (type 3) value takes the first two bytes of the four-byte value field,
    // followed by two zero bytes.
    PutLe(t, e.value, e.type == 3 && e.count == 1 ? 2 : 4);
    if (e.type == 3 && e.count == 1) PutLe(t, 0, 2);
  }
  PutLe(t, 0, 4);
  return t;
}

}  // namespace veltrane::testing
