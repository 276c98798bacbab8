// The image layer: each decoder on small hand-made files (the faults of hostile files among
// them), and the engine's image methods judged on the saved file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <sstream>

#include "pdf/content/engine.h"
#include "pdf/content/image.h"
#include "pdf/core/filters.h"
#include "tests/pdf/content/picture_bytes.h"
#include "tests/support/command_output.h"
#include "tests/support/saved_pdf.h"

namespace veltrane::pdf {
namespace {

using namespace veltrane::testing;


TEST(ImageFormatTest, RecognisedFromFirstBytesAndMetafilesRefused) {
  // Header of a placeable metafile: four marker bytes, 16 zeros, and the 2-byte checksum appended
  // after the first 20 bytes.
  std::string placeable = "\xD7\xCD\xC6\x9A" + std::string(16, '\0');
  unsigned sum = 0;
  // The checksum XORs the ten little-endian 16-bit words of the first 20 bytes.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
  PutLe(placeable, sum, 2);
  std::string emf;
  // A 4-byte little-endian 1, then 36 zero bytes, so " EMF" sits at offset 40.
  PutLe(emf, 1, 4);
  emf += std::string(36, '\0') + " EMF";
  const struct {
    std::string bytes;
    ImageFormat format;
  } cases[] = {{placeable, ImageFormat::PlaceableMetafile}, {emf, ImageFormat::EnhancedMetafile},
               {"BM" + std::string(8, '\0'), ImageFormat::Bmp}, {"BM\0\0\0\0\1\0\0\0", ImageFormat::Unknown},
               {"\xFF\xD8\xFF", ImageFormat::Jpeg}, {"II*\0", ImageFormat::Tiff}, {"MM\0*", ImageFormat::Tiff},
               {"\x89PNG\r\n\x1A\n", ImageFormat::Png}, {"GIF87a", ImageFormat::Gif}, {"GIF88a", ImageFormat::Unknown},
               {"Hello, world", ImageFormat::Unknown}};
  // A BM prefix alone is not enough: a nonzero byte at offset 6 gives Unknown, and GIF88a is not
  // taken as a GIF.
  for (const auto& c : cases) EXPECT_EQ(DetectImageFormat(c.bytes), c.format) << c.bytes;
  for (const std::string& metafile : {placeable, emf}) {
    try {
      // Recognised metafiles are still refused when decoded, with a message naming them; reaching
      // the next line means nothing was thrown.
      DecodeImage(metafile, 1);
      ADD_FAILURE() << "metafile accepted";
    } catch (const ImageDecodeError& e) {
      EXPECT_NE(std::string(e.what()).find("metafile cannot be used here"), std::string::npos) << e.what();
    }
  }
}

TEST(ImageJpegTest, PassedThroughWithSizeComponentsAndDensity) {
  // JpegHeader builds a header of the given size and component count; the whole file becomes the
  // single DCT strip unchanged.
  const std::string rgb = JpegHeader(200, 100, 3);
  const DecodedImage d = DecodeJpeg(rgb);
  EXPECT_EQ(d.width, 200);
  EXPECT_EQ(d.height, 100);
  EXPECT_EQ(d.colorSpace, "DeviceRGB");
  EXPECT_EQ(d.coding, ImageCoding::Dct);
  EXPECT_EQ(d.strips.at(0).data, rgb);
  EXPECT_EQ(d.resolutionX, 72);
  EXPECT_EQ(d.resolutionUnit, 2);
  const DecodedImage cmyk = DecodeJpeg(JpegHeader(10, 10, 4));
  EXPECT_EQ(cmyk.colorSpace, "DeviceCMYK");
  // Four components get the pair 1 0 for each channel, eight values in all.
  EXPECT_EQ(cmyk.decode, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(DecodeJpeg(JpegHeader(10, 10, 1)).colorSpace, "DeviceGray");
  // Two components and a zero width are both refused.
  EXPECT_THROW(DecodeJpeg(JpegHeader(10, 10, 2)), ImageDecodeError);
  EXPECT_THROW(DecodeJpeg(JpegHeader(0, 10, 3)), ImageDecodeError);
}

TEST(ImageJpegTest, SegmentLengthsBelowTwoEndTheWalk) {
  for (const char* length : {"\0\0", "\0\1"}) {
    // An extra segment follows the start marker, with a two-byte length of 0 or 1, then a valid
    // header without its own first two bytes.
    std::string j = std::string("\xFF\xD8\xFF\xE1", 4) + std::string(length, 2) + JpegHeader(5, 5, 3).substr(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(DecodeJpeg(j), ImageDecodeError);
    // A length below 2 cannot move the walk past the segment, so the time limit catches a walk
    // that never ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

TEST(ImagePngTest, DepthPaletteAndAlphaKept) {
  // RGBA: the colour samples stay, the alpha goes aside.
  const DecodedImage rgba = DecodePng(Png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {std::string("\x10\x20\x30\x00\x40\x50\x60\xff", 8)}));
  EXPECT_EQ(rgba.colorSpace, "DeviceRGB");
  // The fourth byte of each pixel leaves the samples: 2 pixels of 4 bytes give 6 colour bytes and
  // 2 alpha bytes.
  EXPECT_EQ(rgba.strips.at(0).data, std::string("\x10\x20\x30\x40\x50\x60", 6));
  EXPECT_EQ(rgba.alpha, std::string("\x00\xff", 2));
  EXPECT_EQ(rgba.resolutionX, 96);
  // A 4-bit palette image stays indexed at 4 bits, with its tRNS as alpha.
  const DecodedImage pal = DecodePng(Png(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {std::string("\x01\x20", 2)}, false,
                                         std::string("\xff\0\0\0\xff\0\0\0\xff", 9), std::string("\xff\x80", 2)));
  EXPECT_EQ(pal.colorSpace, "Indexed");
  EXPECT_EQ(pal.bitsPerComponent, 4);
  EXPECT_EQ(pal.palette.size(), 9u);
  // The packed row is kept as stored, two indexes per byte, the last nibble padding.
  EXPECT_EQ(pal.strips.at(0).data, std::string("\x01\x20", 2));
  EXPECT_EQ(pal.alpha, std::string("\xff\x80\xff", 3));
  // 16-bit grey keeps its 16 bits; an opaque picture has no alpha.
  const DecodedImage grey16 = DecodePng(Png(1, 2, PNG_COLOR_TYPE_GRAY, 16, {"\x12\x34", "\xab\xcd"}));
  EXPECT_EQ(grey16.bitsPerComponent, 16);
  // Both rows join into one strip with their big-endian samples unchanged.
  EXPECT_EQ(grey16.strips.at(0).data, "\x12\x34\xab\xcd");
  EXPECT_TRUE(grey16.alpha.empty());
}

TEST(ImagePngTest, InterlacedGivesTheSameSamples) {
  std::vector<std::string> rows;
  // Each byte depends on x and y, so any pixel placed wrongly by deinterlacing changes the strip.
  for (int y = 0; y < 9; ++y) {
    std::string row;
    for (int x = 0; x < 11; ++x) row += {static_cast<char>(x * 20), static_cast<char>(y * 25), static_cast<char>(x + y)};
    rows.push_back(row);
  }
  const DecodedImage plain = DecodePng(Png(11, 9, PNG_COLOR_TYPE_RGB, 8, rows));
  // The trailing true asks the helper for an interlaced file; the decoded rows must match the
  // plain file.
  const DecodedImage interlaced = DecodePng(Png(11, 9, PNG_COLOR_TYPE_RGB, 8, rows, true));
  EXPECT_EQ(interlaced.strips.at(0).data, plain.strips.at(0).data);
}

TEST(ImagePngTest, DataBeyondTheImageIsNotInflated) {
  // 64 MiB of zeros compressed into an IDAT chunk after the picture's own data.
  std::string png = Png(4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::string>(4, std::string(4, '\x7f')));
  // The strip must hold exactly the 4 x 4 = 16 samples, so the decoder stops inflating once the
  // picture is complete.
  const std::string bomb = Deflate(std::string(64u << 20, '\0'));
  std::string chunk;
  PutBe(chunk, static_cast<std::uint32_t>(bomb.size()), 4);
  const std::string body = "IDAT" + bomb;
  chunk += body;
  // The CRC covers the chunk type and data, as PNG requires, so the extra chunk is well formed.
  PutBe(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))), 4);
  // The last 12 bytes are the IEND chunk: length, type and CRC, 4 bytes each, with no data.
  png.insert(png.size() - 12, chunk);  // before IEND
  const DecodedImage d = DecodePng(png);
  EXPECT_EQ(d.strips.at(0).data, std::string(16, '\x7f'));
  // A file cut after 40 bytes is refused.
  EXPECT_THROW(DecodePng(png.substr(0, 40)), ImageDecodeError);
}

TEST(ImageGifTest, BlocksClippedToTheScreenAndDeinterlaced) {
  // A 4x4 screen; a 4x4 block at (2, 2) reaches beyond it, with an index (5) beyond the table.
  std::string outside(16, '\1');
  outside[0] = '\5';
  // An interlaced 1x4 block at (0, 0): stored in the order of rows 0, 2, 1, 3.
  const GifBlock interlaced{0, 0, 1, 4, std::string("\0\2\3\3", 4), true};
  // Each block gives left, top, width, height, its indexes and an interlace flag; the later block
  // is drawn over the screen after the first.
  const DecodedImage d = DecodeGif(Gif(4, 4, {{2, 2, 4, 4, outside}, interlaced}));
  ASSERT_EQ(d.width, 4);
  // 4 x 4 pixels of 3 RGB bytes give 48 bytes in one strip.
  ASSERT_EQ(d.strips.at(0).data.size(), 48u);
  const std::string& s = d.strips.at(0).data;
  // Offset of pixel (x, y) in a top-down RGB strip: (y * 4 + x) * 3.
  const auto pixel = [&](int x, int y) { return s.substr(static_cast<size_t>((y * 4 + x) * 3), 3); };
  EXPECT_EQ(pixel(2, 2), "\xff\xff\xff");  // index 5: left unpainted
  // Pixel (3, 3) is row 1, column 1 of the outside block, index 1, the table's second entry.
  EXPECT_EQ(pixel(3, 3), std::string("\xff\0\0", 3));
  // No block covers (1, 1), so it keeps the white background.
  EXPECT_EQ(pixel(1, 1), "\xff\xff\xff");
  // The first stored index, 0, goes to row 0 of the interlaced block.
  EXPECT_EQ(pixel(0, 0), std::string("\0\0\0", 3));
  EXPECT_EQ(pixel(0, 1), std::string("\0\0\xff", 3));  // stored third, after rows 0 and 2
  EXPECT_TRUE(d.compressAlways);
  // A screen with no image blocks is refused.
  EXPECT_THROW(DecodeGif(Gif(4, 4, {})), ImageDecodeError);
}

TEST(ImageBmpTest, PixelsPalettesAndAlpha) {
  // 32 bits whose fourth byte is 0 everywhere: opaque, not invisible.
  const DecodedImage zero = DecodeBmp(Bmp(2, 1, 32, {std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)}));
  // BMP stores blue, green, red; the samples come out red first, with the fourth byte dropped.
  EXPECT_EQ(zero.strips.at(0).data, "\x03\x02\x01\x06\x05\x04");
  EXPECT_TRUE(zero.alpha.empty());
  const DecodedImage half = DecodeBmp(Bmp(2, 1, 32, {std::string("\x01\x02\x03\x80\x04\x05\x06\xff", 8)}));
  // Once any fourth byte is nonzero, the fourth bytes are kept as alpha.
  EXPECT_EQ(half.alpha, "\x80\xff");
  // 1 bit, white first: the bits stay, /Decode [1 0]; rows top to bottom.
  const DecodedImage mono = DecodeBmp(Bmp(9, 2, 1, {"\xf0\x80", "\x0f\x00"}, std::string("\xff\xff\xff\0\0\0\0\0", 8)));
  EXPECT_EQ(mono.colorSpace, "DeviceGray");
  EXPECT_EQ(mono.bitsPerComponent, 1);
  EXPECT_EQ(mono.decode, (std::vector<int>{1, 0}));
  EXPECT_EQ(mono.strips.at(0).data, std::string("\xf0\x80\x0f\x00", 4));
  EXPECT_EQ(mono.resolutionX, 96);
  std::string ramp;
  for (int i = 0; i < 256; ++i) ramp += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
  // A 256-entry palette whose entry i is grey of level i reads as grey, the index being the
  // sample.
  EXPECT_EQ(DecodeBmp(Bmp(1, 1, 8, {"\x05"}, ramp)).colorSpace, "DeviceGray");
  // Changing one byte of entry 0 breaks the ramp, so indexes expand to colour: stored blue-first
  // as 1, 0, 0, the entry becomes RGB 0, 0, 1.
  ramp[0] = '\1';
  EXPECT_EQ(DecodeBmp(Bmp(1, 1, 8, {"\x00"}, ramp)).strips.at(0).data, std::string("\0\0\1", 3));
  const std::string whole = Bmp(4, 4, 24, std::vector<std::string>(4, std::string(12, 'x')));
  // Cutting 5 bytes leaves the last of the four 12-byte rows short, and the file is refused.
  EXPECT_THROW(DecodeBmp(whole.substr(0, whole.size() - 5)), ImageDecodeError);
}

// Run-length coded pictures over black, red, green and blue. Expected pixels top row first: a
// digit is the palette index painted there, "." a pixel the codes leave out (transparent).
TEST(ImageBmpTest, RunLengthCodesDecodedToPixelsAndCoverage) {
  // Four entries in blue, green, red, pad order; entry 1 has its red byte at 0xff.
  const std::string palette("\0\0\0\0\0\0\xff\0\0\xff\0\0\xff\0\0\0", 16);
  const struct {
    const char* name;
    int width, height, bits;
    std::string codes, pixels;
  } cases[] = {
      {"8 bits: a run, then an absolute run of 3 with its pad byte", 3, 2, 8,
       std::string("\x03\x01\0\0\0\x03\x02\x03\x01\0\0\x01", 12), "231111"},
      {"8 bits: end of line before the row ends, a skip over a row", 4, 3, 8,
       std::string("\x02\x01\0\0\0\x02\x01\x01\x01\x03\0\x01", 12), ".3......11.."},
      {"8 bits, top down", 2, -2, 8, std::string("\x02\x01\0\0\x01\x02\x01\x03\0\x01", 10), "1123"},
      {"4 bits: a run of two indexes in turn, an absolute run of 5 with its pad byte", 5, 2, 4,
       std::string("\x05\x12\0\0\0\x05\x32\x10\x30\0\0\x01", 12), "3210312121"},
      {"4 bits: the bitmap ends early", 4, 2, 4, std::string("\x03\x33\0\x01", 4), "....333."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // First case: rows are stored bottom-up, so the run of three 1s is the bottom row; after end
    // of line the absolute run 2, 3, 1 fills the top row and end of bitmap follows, giving
    // "231111" top first.
    const DecodedImage d = DecodeBmp(BmpRuns(c.width, c.height, c.bits, c.codes, palette));
    ASSERT_EQ(d.width, c.width);
    // A negative height means top-down rows; the decoded height is its absolute value.
    ASSERT_EQ(d.height, std::abs(c.height));
    EXPECT_EQ(d.colorSpace, "DeviceRGB");
    std::string samples, alpha;
    for (char p : c.pixels) {
      // A skipped pixel takes index 0's colour in the samples; only its alpha marks it.
      const std::size_t index = p == '.' ? 0 : static_cast<std::size_t>(p - '0');
      // Entries are blue-first, so each sample takes bytes 2, 1, 0 of its entry.
      samples += {palette[4 * index + 2], palette[4 * index + 1], palette[4 * index]};
      alpha += p == '.' ? '\0' : '\xff';
    }
    EXPECT_EQ(d.strips.at(0).data, samples);
    // An alpha is produced only when a pixel was skipped; a fully painted picture has none.
    EXPECT_EQ(d.alpha, c.pixels.find('.') == std::string::npos ? "" : alpha);
  }
  // An 8-bit grey ramp stays grey, its skipped pixels masked.
  std::string ramp;
  for (int i = 0; i < 256; ++i) ramp += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
  // A run of two of index 0x40, then end of bitmap: the third pixel stays 0 and is masked.
  const DecodedImage grey = DecodeBmp(BmpRuns(3, 1, 8, std::string("\x02\x40\0\x01", 4), ramp));
  EXPECT_EQ(grey.colorSpace, "DeviceGray");
  EXPECT_EQ(grey.strips.at(0).data, std::string("\x40\x40\0", 3));
  EXPECT_EQ(grey.alpha, std::string("\xff\xff\0", 3));
}

TEST(ImageBmpTest, DamagedRunLengthCodesRefused) {
  // Two entries, black then red.
  const std::string palette("\0\0\0\0\0\0\xff\0", 8);
  const struct {
    const char* name;
    int bits;
    std::string codes;
  } cases[] = {
      {"a run past the row", 8, std::string("\x03\x01\0\x01", 4)},
      {"an absolute run past the row", 4, std::string("\0\x03\x11\x10\0\x01", 6)},
      {"a skip past the right edge", 8, std::string("\0\x02\x03\0\0\x01", 6)},
      {"a skip below the picture", 8, std::string("\0\x02\0\x03\0\x01", 6)},
      {"pixels below the last row", 8, std::string("\x02\x01\0\0\0\0\0\0\x01\x01\0\x01", 12)},
      {"no end of bitmap", 8, std::string("\x02\x01\0\0", 4)},
      {"an absolute run past the data", 8, std::string("\0\x04\x01\x01", 4)},
      {"a skip cut short", 4, std::string("\0\x02\x01", 3)},
      {"no data at all", 8, ""},
      {"4-bit pixels under 8-bit coding", 0, std::string("\0\x01", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bits value of 0 marks the case that builds an 8-bit file and then sets byte 28, the
    // bits-per-pixel field, to 4.
    std::string file = BmpRuns(2, 2, c.bits == 0 ? 8 : c.bits, c.codes, palette);
    if (c.bits == 0) file[28] = 4;
    EXPECT_THROW(DecodeBmp(file), ImageDecodeError);
  }
  // Every shorter copy of a good file is refused, none read past its end.
  const std::string good = BmpRuns(5, 2, 4, std::string("\x05\x12\0\0\0\x05\x32\x10\x30\0\0\x01", 12), palette);
  ASSERT_NO_THROW(DecodeBmp(good));
  // Every length from 0 up to one byte short must throw.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_THROW(DecodeBmp(good.substr(0, n)), ImageDecodeError) << n;
}

TEST(ImageTiffTest, PackBitsNoOpsDroppedAndWhiteIsZeroInverted) {
  // Two rows of 16 one-bit pixels in two strips; a no-op code (128) sits inside each.
  const std::string strip1("\x80\x01\xf0\x0f", 4), strip2("\xff\x00\x80", 3);
  const DecodedImage d = DecodeTiff(Tiff(16, 2, 1, 1, 32773, 0, 1, {strip1, strip2}), 1);
  EXPECT_EQ(d.coding, ImageCoding::FlateRunLength);
  // The codes stay as a run-length stream: strip 1's leading 128 is dropped, 01 copies f0 0f, ff
  // repeats 00 twice for the second row, and the stream ends with 128, the end-of-data code.
  EXPECT_EQ(d.strips.at(0).data, std::string("\x01\xf0\x0f\xff\x00\x80", 6));
  // [1 0] inverts the samples for the white-is-zero file.
  EXPECT_EQ(d.decode, (std::vector<int>{1, 0}));
  // Data that does not fill the rows is not passed on; libtiff then finds it damaged.
  EXPECT_THROW(DecodeTiff(Tiff(16, 2, 1, 1, 32773, 1, 2, {std::string("\x00\x55", 2)}), 1), ImageDecodeError);
}

TEST(ImageTiffTest, UncompressedRgbDecodedAndDamageRefused) {
  // 2 x 1 uncompressed pixels of 3 bytes come out as the same 6 bytes.
  const DecodedImage rgb = DecodeTiff(Tiff(2, 1, 8, 3, 1, 2, 1, {std::string("\x01\x02\x03\x04\x05\x06", 6)}), 5);
  EXPECT_EQ(rgb.colorSpace, "DeviceRGB");
  EXPECT_EQ(rgb.strips.at(0).data, "\x01\x02\x03\x04\x05\x06");
  // A header followed by only two directory bytes must be refused.
  EXPECT_THROW(DecodeTiff("II*\0\x08\0\0\0\xff\xff", 1), ImageDecodeError);
}

class EngineImageTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Returns the flattened dictionary of the first stream whose /Subtype equals type, or an empty
  // string; objects that do not resolve, and objects that are not streams, are passed over.
  static std::string Object(Saved& saved, const std::string& type) {
    for (const auto& entry : saved.doc().Objects()) {
      TPDFObject* o = saved.doc().Resolve(entry->Number, entry->Generation);
      if (o && o->AsStream() && o->AsStream()->Dict()->GetText("Subtype") == type) return Saved::Flat(o->AsStream()->Dict()->ToPDF());
    }
    return "";
  }
};

TEST_F(EngineImageTest, JpegStoredOnceAndDrawnOnEveryPage) {
  // A real JPEG (qpdf decodes it), 200 x 100 pixels.
  const std::string file = folder.File("red.jpg");
  // Renders a red 200 x 100 page to a JPEG file with gs; a nonzero exit fails the test at once.
  ASSERT_EQ(RunCommand("gs -q -dSAFER -sDEVICE=jpeg -g200x100 -o " + file + " -c '1 0 0 setrgbcolor clippath fill showpage'").code, 0);
  const std::string jpeg = CommandOutput("cat " + file);
  TPDFEngine engine;
  engine.NewPages(2);
  std::istringstream in(jpeg);
  const int image = engine.AddImageFromStream(in, 1);
  ASSERT_NE(image, 0) << engine.LastImageError();
  EXPECT_EQ(engine.ImageWidth(), 200);
  EXPECT_EQ(engine.ImageHeight(), 100);
  // The loop goes to page 3 although NewPages made 2; each draw must still return 1.
  for (int page = 1; page <= 3; ++page) {
    engine.SelectPage(page);
    EXPECT_EQ(engine.DrawRotatedImage(10, 20, 200, 100, 90), 1);
  }
  // Applies to the current image; six values of 1 key out white, written as 255 for each channel's
  // low and high bound.
  EXPECT_EQ(engine.SetImageMask(1, 1, 1, 1, 1, 1), 1);
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  const std::string dict = Object(saved, "Image");
  EXPECT_NE(dict.find("/Width 200 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"), std::string::npos) << dict;
  EXPECT_NE(dict.find("/Mask [ 255 255 255 255 255 255 ]"), std::string::npos) << dict;
  const std::string pdf = CommandOutput("cat " + saved.path());
  // find and rfind meeting at one offset means the JPEG bytes occur once, though the image is
  // drawn on several pages.
  EXPECT_EQ(pdf.find(jpeg), pdf.rfind(jpeg));  // the bytes once
  // The rotation with the offset comes first as its own cm, then the scale to 200 x 100 before the
  // image is painted.
  EXPECT_NE(pdf.find("0 1 -1 0 10 20 cm\n200 0 0 100 0 0 cm\n/VEREIm"), std::string::npos);
  const CommandResult check = RunCommand("qpdf --check " + saved.path() + " 2>&1");
  EXPECT_EQ(check.code, 0) << check.out;
}

TEST_F(EngineImageTest, MasksCompressionAndRefusals) {
  TPDFEngine engine;
  const std::string rgba = Png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {std::string("\x10\x20\x30\x00\x40\x50\x60\xff", 8)});
  const int picture = engine.AddImageFromBytes(rgba, 1);
  ASSERT_NE(picture, 0);
  const int other = engine.AddImageFromBytes(JpegHeader(4, 4, 3), 1);
  // A JPEG has no alpha, so no alpha image can be made from it.
  EXPECT_EQ(engine.AddImageAlpha(other), 0);
  const int alpha = engine.AddImageAlpha(picture);
  ASSERT_NE(alpha, 0);
  EXPECT_EQ(engine.SelectImage(picture), 1);
  EXPECT_EQ(engine.SetImageMaskFromImage(other), 0);  // RGB is no mask
  EXPECT_EQ(engine.SetImageMaskFromImage(alpha), 1);
  // An unknown handle selects nothing and returns 0.
  EXPECT_EQ(engine.SelectImage(9999), 0);
  // A setting of 2 is refused, while 0 and 1 below return 1.
  EXPECT_EQ(engine.CompressImages(2), 0);
  engine.DrawRotatedImage(0, 0, 20, 10, 0);
  const std::string bmp = Bmp(1, 1, 24, {"abc"});
  // The same BMP is added with compression off and again with it on, so the saved file holds both
  // forms.
  ASSERT_EQ(engine.CompressImages(0), 1);
  ASSERT_NE(engine.AddImageFromBytes(bmp, 1), 0);
  ASSERT_NE(engine.AddImageFromBytes(Gif(1, 1, {{0, 0, 1, 1, "\1"}}), 1), 0);
  ASSERT_EQ(engine.CompressImages(1), 1);
  ASSERT_NE(engine.AddImageFromBytes(bmp, 1), 0);
  // Bytes of no known format give 0 and an error text saying so.
  EXPECT_EQ(engine.AddImageFromBytes("Just some text.", 1), 0);
  EXPECT_NE(engine.LastImageError().find("not a picture"), std::string::npos);
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  const std::string pdf = CommandOutput("cat " + saved.path());
  EXPECT_NE(pdf.find("/SMask"), std::string::npos);
  // The BMP row "abc" is blue-first, so its raw red-first samples read "cba".
  EXPECT_NE(pdf.find("cba"), std::string::npos);  // the raw BMP samples, red first
  // pdfimages: the RGB picture, its grey alpha, the JPEG, raw BMP, GIF and compressed BMP.
  const std::string list = CommandOutput("pdfimages -list " + saved.path() + " 2>&1");
  EXPECT_EQ(RunCommand("qpdf --check " + saved.path() + " >/dev/null 2>&1").code, 0);
  EXPECT_NE(list.find("smask"), std::string::npos) << list;
}

TEST(ImageColorKeyTest, KeyInTheImagesOwnSampleValues) {
  TPDFDocument document;
  document.NewDocumentTemplate();
  const auto key = [&](DecodedImage d) {
    // Fills a strip with zero samples, RowBytes per row for every row, so BuildImage receives a
    // complete picture.
    d.strips.push_back({d.height, std::string(d.RowBytes() * static_cast<size_t>(d.height), '\0')});
    auto image = BuildImage(document, std::move(d), false, "VEREIm00000000");
    // The key asks to hide 250 to 255 per channel on the 0-255 scale; each case shows its
    // conversion into the image's own sample values.
    image->SetColorKeyMask({250, 250, 250}, {255, 255, 255});
    const TPDFObject* mask = image->dictionary->GetValue("Mask");
    return mask ? testing::Saved::Flat(mask->ToPDF()) : std::string("none");
  };
  DecodedImage grey;
  grey.width = grey.height = 1;
  grey.colorSpace = "DeviceGray";
  // 8-bit grey keeps the range as it is.
  EXPECT_EQ(key(grey), "[ 250 255 ]");
  grey.bitsPerComponent = 1;
  // At 1 bit only the top sample, 1, falls in 250 to 255.
  EXPECT_EQ(key(grey), "[ 1 1 ]");
  grey.decode = {1, 0};  // white is sample 0
  // With /Decode [1 0] the white end is sample 0.
  EXPECT_EQ(key(grey), "[ 0 0 ]");
  DecodedImage indexed;
  indexed.width = indexed.height = 1;
  indexed.colorSpace = "Indexed";
  indexed.palette = std::string("\0\0\0\xff\xff\xff\xfb\xfb\xfb\xff\0\0", 12);
  // Indexed images are keyed by index: entries 1 (255 grey) and 2 (251 grey) fall in the range,
  // entry 3 (red) does not, giving the span 1 to 2.
  EXPECT_EQ(key(indexed), "[ 1 2 ]");
  indexed.palette = std::string("\0\0\0\xff\0\0", 6);
  EXPECT_EQ(key(indexed), "none");  // no white entry: nothing to hide
  DecodedImage rgb16;
  rgb16.width = rgb16.height = 1;
  rgb16.bitsPerComponent = 16;
  // At 16 bits each bound is scaled by 257: 250 x 257 = 64250 and 255 x 257 = 65535, three
  // channels here.
  EXPECT_EQ(key(rgb16), "[ 64250 65535 64250 65535 64250 65535 ]");
}

TEST_F(EngineImageTest, TiffPagesChosenAndCcittStripsStackedInAForm) {
  // Two fax pages of different sizes, in strips of a few rows each.
  const std::string file = folder.File("pages.tif");
  // A 200 x 100 page with a filled box and a blank 300 x 120 page; strips of at most 200 bytes
  // give several strips per page.
  ASSERT_EQ(RunCommand("gs -q -dSAFER -sDEVICE=tiffg4 -r72 -dMaxStripSize=200 -o " + file +
                       " -c '<< /PageSize [200 100] >> setpagedevice 20 20 160 60 rectfill showpage "
                       "<< /PageSize [300 120] >> setpagedevice showpage'").code, 0);
  const std::string tiff = CommandOutput("cat " + file);
  TPDFEngine engine;
  const struct {
    int index, width;
  } pages[] = {{0, 200}, {1, 200}, {2, 300}, {9, 300}};
  for (const auto& p : pages) {
    ASSERT_NE(engine.AddImageFromBytes(tiff, p.index), 0) << engine.LastImageError();
    EXPECT_EQ(engine.ImageWidth(), p.width) << p.index;
  }
  const int first = engine.AddImageFromBytes(tiff, 1);
  // A picture without alpha gives 0 from AddImageAlpha, and a mask from handle 0 is refused.
  EXPECT_EQ(engine.SetImageMaskFromImage(engine.AddImageAlpha(first)), 0);  // no alpha to use
  EXPECT_EQ(engine.SelectImage(first), 1);
  EXPECT_EQ(engine.SetImageMask(1, 1, 1, 1, 1, 1), 1);  // white: the strips' sample 0 with BlackIs1 false
  engine.SetMeasurementUnits(0);
  engine.DrawRotatedImage(0, 0, 200, 100, 0);
  Saved saved(engine, folder);
  ASSERT_TRUE(saved.ok());
  const std::string form = Object(saved, "Form");
  // The strips are stacked in a form of unit size, so the drawing's matrix scales it as it would a
  // single image.
  EXPECT_NE(form.find("/BBox [ 0 0 1 1 ]"), std::string::npos) << form;
  EXPECT_EQ(RunCommand("qpdf --check " + saved.path() + " >/dev/null 2>&1").code, 0);
  // The stacked strips draw the box where the single picture has it: black inside, white out.
  const std::string pgm = CommandOutput("pdftoppm -r 72 -gray -x 0 -y 692 -W 200 -H 100 " + saved.path());
  // The last 200 x 100 bytes of the PGM output are the grey pixels, one byte each, after its
  // header.
  const std::string pixels = pgm.substr(pgm.size() - 200 * 100);
  const auto at = [&](int x, int y) { return static_cast<unsigned char>(pixels[static_cast<size_t>(y * 200 + x)]); };
  // The centre (100, 50) lies in the box from 20 to 180 by 20 to 80, so it is black; (100, 10) is
  // above the box and (10, 50) left of it, so both are white.
  EXPECT_EQ(at(100, 50), 0);
  EXPECT_EQ(at(100, 10), 255);
  EXPECT_EQ(at(10, 50), 255);
}

}  // namespace
}  // namespace veltrane::pdf
