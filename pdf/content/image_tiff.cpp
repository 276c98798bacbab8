// TIFF through libtiff, read from memory. CCITT group 3 and 4 strips are passed through as
// /CCITTFaxDecode (one image per strip); PackBits strips are passed through under
// /RunLengthDecode once their no-op codes are dropped; grey, RGB and CMYK strips of 1 or 8 bits
// are decoded to samples; every other layout (tiles, palettes, 16 bits, other codecs) goes
// through libtiff's RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "pdf/content/image_decoded.h"
#include "pdf/content/image_limits.h"

namespace veltrane::pdf {
namespace {

// The position may run past the end after a seek, and error keeps only the first message libtiff
// reports.
struct TiffSource {
  std::string_view bytes;
  toff_t at = 0;
  std::string error;
};

// A read at or past the end returns 0; a read near the end returns only the bytes that are left.
tsize_t Read(thandle_t h, tdata_t out, tsize_t size) {
  auto* s = static_cast<TiffSource*>(h);
  if (size <= 0 || s->at >= s->bytes.size()) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(size), static_cast<std::size_t>(s->bytes.size() - s->at));
  std::memcpy(out, s->bytes.data() + s->at, n);
  s->at += n;
  return static_cast<tsize_t>(n);
}
// The file is opened read-only, so every write reports nothing written.
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
// SEEK_SET counts from 0. A position beyond the data is stored as it is, and the next Read then
// returns 0.
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes.size() : 0;
  s->at = base + offset;
  return s->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<TiffSource*>(h)->bytes.size(); }
// With no mapping, libtiff reads every byte through Read.
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}
// Later errors do not overwrite the first, so Fail reports the earliest one.
int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  auto* s = static_cast<TiffSource*>(user);
  if (s->error.empty()) s->error = text;
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, CloseTiff>;

// A single allocation may take four bytes per allowed pixel plus 64 KiB, which is the size of the
// RGBA buffer at the limit: 64,000,000 × 4 + 65536 = 256,065,536 bytes by default.
TiffPtr Open(TiffSource& source) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(CurrentImageLimits().maxPixels * 4 + 65536));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &source);
  TIFF* tiff = TIFFClientOpenExt("picture", "rm", &source, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  return TiffPtr(tiff);
}

// libtiff's own message wins over the caller's description when one was recorded.
[[noreturn]] void Fail(const TiffSource& source, const std::string& what) {
  throw ImageDecodeError("a damaged TIFF file: " + (source.error.empty() ? what : source.error));
}

// A width or height tag that is missing leaves 0, which CheckImageSize rejects. The other fields
// are filled from libtiff's defaults by DecodeTiff.
struct Layout {
  std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
  std::uint16_t bits = 1, samples = 1, compression = 1, photometric = 0, fillOrder = 1, planar = 1;
  std::uint32_t t4Options = 0;
  bool tiled = false;
};

// With height 100 and 32 rows per strip, strip 3 starts at row 96 and holds 4 rows; strip 4 starts
// past the end and gives 0.
std::uint32_t StripRows(const Layout& l, tstrip_t strip) {
  const std::uint64_t first = static_cast<std::uint64_t>(strip) * l.rowsPerStrip;
  return first >= l.height ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(l.rowsPerStrip, l.height - first));
}

// The declared size is capped by the file length before the buffer is made, and the string is cut
// to the number of bytes actually read.
std::string RawStrip(TIFF* tiff, TiffSource& source, tstrip_t strip) {
  const std::uint64_t size = TIFFRawStripSize64(tiff, strip);
  if (size == 0 || size == static_cast<std::uint64_t>(-1) || size > source.bytes.size()) Fail(source, "a strip outside the file");
  std::string data(static_cast<std::size_t>(size), '\0');
  const tmsize_t read = TIFFReadRawStrip(tiff, strip, data.data(), static_cast<tmsize_t>(size));
  if (read < 0) Fail(source, "an unreadable strip");
  data.resize(static_cast<std::size_t>(read));
  return data;
}

// K is -1 for group 4, 1 for group 3 with 2-D coding, and 0 for 1-D group 3. Strips stored low bit
// first are bit-reversed, and each strip keeps its own row count. The loop stops at the first
// strip past the last row.
void PassCcitt(TIFF* tiff, TiffSource& source, const Layout& l, DecodedImage& image) {
  image.coding = ImageCoding::Ccitt;
  image.colorSpace = "DeviceGray";
  image.bitsPerComponent = 1;
  image.ccittK = l.compression == COMPRESSION_CCITTFAX4 ? -1 : (l.t4Options & GROUP3OPT_2DENCODING) ? 1 : 0;
  image.ccittByteAlign = l.compression == COMPRESSION_CCITTFAX3 && (l.t4Options & GROUP3OPT_FILLBITS) != 0;
  image.ccittBlackIs1 = l.photometric == PHOTOMETRIC_MINISBLACK;
  const tstrip_t strips = TIFFNumberOfStrips(tiff);
  for (tstrip_t s = 0; s < strips; ++s) {
    const std::uint32_t rows = StripRows(l, s);
    if (rows == 0) break;
    std::string data = RawStrip(tiff, source, s);
    if (l.fillOrder == FILLORDER_LSB2MSB) TIFFReverseBits(reinterpret_cast<std::uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    image.strips.push_back({static_cast<int>(rows), std::move(data)});
  }
}

// Copies PackBits data without its no-op codes (128), which a /RunLengthDecode reader takes for
// the end of the data. False when the rows do not decode to exactly `expected` bytes.
bool CleanPackBits(std::string_view in, std::size_t expected, std::string& out) {
  // With code 2, three literal bytes follow and 3 bytes are produced; with code -3, one byte
  // follows and is repeated 4 times. Copying stops once `expected` is reached, so codes after the
  // last row are dropped. Output is appended, so strips join into one stream.
  std::size_t produced = 0;
  for (std::size_t at = 0; at < in.size() && produced < expected;) {
    const int code = static_cast<signed char>(in[at++]);
    if (code == -128) continue;
    const std::size_t count = code >= 0 ? static_cast<std::size_t>(code) + 1 : static_cast<std::size_t>(1 - code);
    const std::size_t stored = code >= 0 ? count : 1;
    if (stored > in.size() - at) return false;
    out += static_cast<char>(code);
    out.append(in.substr(at, stored));
    at += stored;
    produced += count;
  }
  return produced == expected;
}

// Each strip must expand to exactly its rows times RowBytes; otherwise false is returned, and the
// caller clears what was set and decodes the samples instead.
bool PassPackBits(TIFF* tiff, TiffSource& source, const Layout& l, DecodedImage& image) {
  image.colorSpace = l.samples == 3 ? "DeviceRGB" : "DeviceGray";
  image.bitsPerComponent = l.bits;
  const std::size_t rowBytes = image.RowBytes();
  std::string data;
  const tstrip_t strips = TIFFNumberOfStrips(tiff);
  std::uint32_t rows = 0;
  for (tstrip_t s = 0; s < strips && rows < l.height; ++s) {
    const std::uint32_t n = StripRows(l, s);
    // The expected size uses the rows of this strip only, so a short last strip is checked against
    // its own 4 rows rather than the full strip height.
    if (!CleanPackBits(RawStrip(tiff, source, s), rowBytes * n, data)) return false;
    rows += n;
  }
  if (rows != l.height) return false;
  data += '\x80';  // end of data
  image.coding = ImageCoding::FlateRunLength;
  if (l.photometric == PHOTOMETRIC_MINISWHITE) image.decode = {1, 0};
  image.strips.push_back({image.height, std::move(data)});
  return true;
}

// The decoded scanline must match RowBytes for the chosen colour space, or false is returned so
// that the RGBA reader takes over. The last strip asks only for what fits in the buffer.
bool DecodeStrips(TIFF* tiff, TiffSource& source, const Layout& l, DecodedImage& image) {
  image.bitsPerComponent = l.bits;
  image.colorSpace = l.samples == 4 ? "DeviceCMYK" : l.samples == 3 ? "DeviceRGB" : "DeviceGray";
  const std::size_t rowBytes = image.RowBytes();
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) != rowBytes) return false;
  std::string samples(rowBytes * l.height, '\0');
  const tstrip_t strips = TIFFNumberOfStrips(tiff);
  std::size_t filled = 0;
  for (tstrip_t s = 0; s < strips && filled < samples.size(); ++s) {
    const std::size_t want = std::min<std::size_t>(rowBytes * StripRows(l, s), samples.size() - filled);
    if (TIFFReadEncodedStrip(tiff, s, samples.data() + filled, static_cast<tmsize_t>(want)) < 0) Fail(source, "an unreadable strip");
    filled += want;
  }
  // Min-is-white samples are inverted through the decode array rather than in the data.
  if (l.photometric == PHOTOMETRIC_MINISWHITE) image.decode = {1, 0};
  image.strips.push_back({image.height, std::move(samples)});
  return true;
}

// Each packed pixel is split into 8-bit red, green and blue samples plus an alpha byte. The alpha
// is then dropped if it is entirely opaque or entirely clear.
void DecodeRgba(TIFF* tiff, TiffSource& source, const Layout& l, DecodedImage& image) {
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff, message) == 0) throw ImageDecodeError(std::string("a TIFF picture of a kind not supported: ") + message);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(l.width) * l.height);
  if (TIFFReadRGBAImageOriented(tiff, l.width, l.height, pixels.data(), ORIENTATION_TOPLEFT, 0) == 0) Fail(source, "unreadable pixels");
  image.colorSpace = "DeviceRGB";
  image.bitsPerComponent = 8;
  std::string samples(pixels.size() * 3, '\0');
  image.alpha.resize(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    samples[3 * i] = static_cast<char>(TIFFGetR(pixels[i]));
    samples[3 * i + 1] = static_cast<char>(TIFFGetG(pixels[i]));
    samples[3 * i + 2] = static_cast<char>(TIFFGetB(pixels[i]));
    image.alpha[i] = static_cast<char>(TIFFGetA(pixels[i]));
  }
  DropUselessAlpha(image);
  image.strips.push_back({image.height, std::move(samples)});
}

}  // namespace

// Pages count from 1 and are clamped: page 0 gives the first page, and page 9 of 3 gives the last.
// The paths are tried in order (CCITT pass-through, PackBits pass-through, strip samples, RGBA
// reader), and each later one resets what an earlier one left.
DecodedImage DecodeTiff(std::string_view bytes, int page) {
  TiffSource source;
  source.bytes = bytes;
  TiffPtr tiff = Open(source);
  if (!tiff) Fail(source, "unreadable header");
  const tdir_t pages = TIFFNumberOfDirectories(tiff.get());
  if (pages == 0) throw ImageDecodeError("a TIFF file without pages");
  const tdir_t wanted = static_cast<tdir_t>(std::clamp<long>(page, 1, static_cast<long>(pages)) - 1);
  if (wanted != 0 && TIFFSetDirectory(tiff.get(), wanted) == 0) Fail(source, "an unreadable page");

  TIFF* t = tiff.get();
  Layout l;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.height);
  CheckImageSize(l.width, l.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &l.fillOrder);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
  // A file without a photometric tag is read as white-is-zero.
  if (TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric) == 0) l.photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(t, TIFFTAG_GROUP3OPTIONS, &l.t4Options);
  l.tiled = TIFFIsTiled(t) != 0;
  // A strip height of 0 or one taller than the picture makes the whole picture a single strip.
  if (l.rowsPerStrip == 0 || l.rowsPerStrip > l.height) l.rowsPerStrip = l.height;

  DecodedImage image;
  image.sourceKind = 3;
  image.width = static_cast<int>(l.width);
  image.height = static_cast<int>(l.height);
  float resX = 0, resY = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Resolution is only taken when both values are finite, not negative and below 1e6. Centimetres
  // are turned into inches, so 118.11 per cm gives 300. Unit "none" is recorded as unit 1.
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &resX) != 0 && TIFFGetField(t, TIFFTAG_YRESOLUTION, &resY) != 0 &&
      std::isfinite(resX) && std::isfinite(resY) && resX >= 0 && resY >= 0 && resX < 1e6 && resY < 1e6) {
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
    image.resolutionX = static_cast<int>(std::lround(resX * scale));
    image.resolutionY = static_cast<int>(std::lround(resY * scale));
    image.resolutionUnit = unit == RESUNIT_NONE ? 1 : 2;
  }

  const bool greyish = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
  // Tiles, and planes stored separately with more than one sample, cannot be read strip by strip.
  const bool strips = !l.tiled && (l.planar == PLANARCONFIG_CONTIG || l.samples == 1);
  const bool bilevel = l.bits == 1 && l.samples == 1 && greyish;
  if (strips && bilevel && (l.compression == COMPRESSION_CCITTFAX3 || l.compression == COMPRESSION_CCITTFAX4)) {
    PassCcitt(t, source, l, image);
    // If PassCcitt produced no strip (its first strip has no rows), the other paths are tried.
    if (!image.strips.empty()) return image;
  }
  const bool plain = (l.samples == 1 && greyish && (l.bits == 1 || l.bits == 8)) ||
                     (l.samples == 3 && l.photometric == PHOTOMETRIC_RGB && l.bits == 8);
  if (strips && plain && l.compression == COMPRESSION_PACKBITS && l.fillOrder == FILLORDER_MSB2LSB &&
      PassPackBits(t, source, l, image))
    return image;
  // A failed PackBits attempt can leave its colour space and decode array set, so the later paths
  // start from cleared strips and decode.
  image.strips.clear();
  image.decode.clear();
  image.coding = ImageCoding::Samples;
  const bool cmyk = l.samples == 4 && l.photometric == PHOTOMETRIC_SEPARATED && l.bits == 8;
  if (strips && (plain || cmyk) && DecodeStrips(t, source, l, image)) return image;
  image.strips.clear();
  image.decode.clear();
  DecodeRgba(t, source, l, image);
  return image;
}

}  // namespace veltrane::pdf
