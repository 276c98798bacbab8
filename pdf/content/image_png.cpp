// PNG through libpng: bit depth and palette kept, interlaced files assembled by libpng, alpha
// (a channel or tRNS) split off into 8-bit alpha samples. libpng inflates only the rows the
// header announces, so data appended to the image stream cannot make it grow.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "pdf/content/image_decoded.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

struct PngSource {
  std::string_view bytes;
  std::size_t at = 0;
  char error[200] = {};
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (size > source->bytes.size() - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes.data() + source->at, size);
  source->at += size;
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::strncpy(source->error, message, sizeof source->error - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// What libpng reads; kept outside the function that calls setjmp so that a longjmp skips no
// destructor and leaves nothing half-made that is read afterwards.
struct PngRead {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  std::string rows;
  std::vector<png_bytep> rowPointers;
  std::string palette;
  std::string transparency;  // palette alpha
  bool hasKey = false;
  png_color_16 key{};
  png_uint_32 resX = 0, resY = 0;
  int resUnit = -1;
};

bool ReadPng(PngSource& source, PngRead& read) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const ImageLimits& limits = CurrentImageLimits();
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_user_limits(png, limits.maxSide, limits.maxSide);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 8u << 20);
  // Side chunks (colour profile, texts, palettes of suggestions, camera data) are never used;
  // reading them only costs time and memory on hostile files, whose lengths libpng would honour.
  static const png_byte kIgnored[] = {'i', 'C', 'C', 'P', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                      't', 'E', 'X', 't', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 6);
  png_read_info(png, info);
  png_get_IHDR(png, info, &read.width, &read.height, &read.depth, &read.colorType, nullptr, nullptr, nullptr);
  if (read.width == 0 || read.height == 0 || static_cast<std::uint64_t>(read.width) * read.height > limits.maxPixels)
    png_error(png, "picture size out of bounds");
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0)
    for (int i = 0; i < entries; ++i) read.palette += {static_cast<char>(palette[i].red), static_cast<char>(palette[i].green), static_cast<char>(palette[i].blue)};
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p key = nullptr;
  if (png_get_tRNS(png, info, &alphas, &alphaCount, &key) != 0) {
    if (read.colorType == PNG_COLOR_TYPE_PALETTE && alphas != nullptr)
      read.transparency.assign(reinterpret_cast<const char*>(alphas), static_cast<std::size_t>(alphaCount));
    else if (key != nullptr)
      read.hasKey = true, read.key = *key;
  }
  int unit = 0;
  if (png_get_pHYs(png, info, &read.resX, &read.resY, &unit) != 0) read.resUnit = unit;
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  read.rows.assign(rowBytes * read.height, '\0');
  read.rowPointers.resize(read.height);
  for (png_uint_32 y = 0; y < read.height; ++y)
    read.rowPointers[y] = reinterpret_cast<png_bytep>(read.rows.data() + rowBytes * y);
  png_read_image(png, read.rowPointers.data());
  // What follows the image (text, a second IEND, junk) is of no interest.
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Sample i of a packed row of `depth`-bit samples.
unsigned Sample(const unsigned char* row, std::size_t i, int depth) {
  if (depth == 8) return row[i];
  if (depth == 16) return static_cast<unsigned>(row[2 * i] << 8 | row[2 * i + 1]);
  const std::size_t bit = i * static_cast<std::size_t>(depth);
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

}  // namespace

DecodedImage DecodePng(std::string_view bytes) {
  PngSource source;
  source.bytes = bytes;
  PngRead read;
  if (!ReadPng(source, read)) throw ImageDecodeError(std::string("a damaged PNG file: ") + source.error);
  DecodedImage image;
  image.sourceKind = 4;
  image.width = static_cast<int>(read.width);
  image.height = static_cast<int>(read.height);
  image.bitsPerComponent = read.depth;
  image.compressAlways = true;
  const int type = read.colorType;
  const bool hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
  const int colours = (type & PNG_COLOR_MASK_COLOR) && type != PNG_COLOR_TYPE_PALETTE ? 3 : 1;
  image.colorSpace = type == PNG_COLOR_TYPE_PALETTE ? "Indexed" : colours == 3 ? "DeviceRGB" : "DeviceGray";
  if (type == PNG_COLOR_TYPE_PALETTE) {
    if (read.palette.empty()) throw ImageDecodeError("a damaged PNG file: a palette image without palette");
    image.palette = read.palette;
  }
  const std::size_t w = read.width, h = read.height, sampleBytes = read.depth == 16 ? 2 : 1;
  const std::size_t inRow = read.rows.size() / h;
  const bool keyed = read.hasKey || !read.transparency.empty();
  if (hasAlpha || keyed) image.alpha.assign(w * h, '\xff');
  std::string samples;
  if (hasAlpha) {
    // Alpha comes off every pixel: the colour samples stay in order, the filters of the file
    // are already undone by libpng.
    const std::size_t pixel = (colours + 1) * sampleBytes, colourBytes = colours * sampleBytes;
    samples.reserve(w * h * colourBytes);
    for (std::size_t y = 0; y < h; ++y) {
      const char* row = read.rows.data() + y * inRow;
      for (std::size_t x = 0; x < w; ++x) {
        samples.append(row + x * pixel, colourBytes);
        image.alpha[y * w + x] = row[x * pixel + colourBytes];  // the high byte of 16-bit alpha
      }
    }
  } else {
    samples = std::move(read.rows);
    if (keyed) {
      for (std::size_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(samples.data() + y * inRow);
        for (std::size_t x = 0; x < w; ++x) {
          if (!read.transparency.empty()) {
            const unsigned index = Sample(row, x, read.depth);
            if (index < read.transparency.size()) image.alpha[y * w + x] = read.transparency[index];
          } else if (colours == 1) {
            if (Sample(row, x, read.depth) == read.key.gray) image.alpha[y * w + x] = 0;
          } else if (Sample(row, 3 * x, read.depth) == read.key.red && Sample(row, 3 * x + 1, read.depth) == read.key.green &&
                     Sample(row, 3 * x + 2, read.depth) == read.key.blue) {
            image.alpha[y * w + x] = 0;
          }
        }
      }
    }
  }
  DropUselessAlpha(image);
  if (read.resUnit == 1) {
    image.resolutionX = static_cast<int>(read.resX * 254ull / 10000);
    image.resolutionY = static_cast<int>(read.resY * 254ull / 10000);
  } else if (read.resUnit == 0) {
    image.resolutionX = 96;
    image.resolutionY = read.resX == 0 ? 96 : static_cast<int>(96ull * read.resY / read.resX);
  }
  image.resolutionUnit = 2;
  image.strips.push_back({image.height, std::move(samples)});
  return image;
}

}  // namespace veltrane::pdf
