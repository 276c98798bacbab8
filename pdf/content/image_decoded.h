#pragma once
// What an image decoder hands to the image layer: the samples or the passed-through codec data of
// one picture, described as the PDF image object(s) that will hold them. Decoders know nothing
// of documents; image.cpp turns a DecodedImage into objects.
//
//   DecodedImage d = DecodeJpeg(bytes);   // 200 x 100, DeviceRGB, filter Dct, one strip: the file
//
// Decoders throw ImageDecodeError with a message meant for the user; they check every size they
// read against the limits of image_limits.h before allocating.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::pdf {

class ImageDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the strip data is stored. Samples are packed rows, top to bottom, each padded to a byte;
// they are Flate-compressed when the document's setting (or compressAlways) asks for it.
enum class ImageCoding {
  Samples,
  Dct,             // a JPEG file, passed through
  Ccitt,           // CCITT fax data, passed through (DecodeParms from the fields below)
  FlateRunLength,  // PackBits rows to be stored Flate-compressed over /RunLengthDecode
  FlateSamples,    // samples already Flate-compressed
};

struct ImageStrip {
  int rows = 0;
  std::string data;
};

struct DecodedImage {
  int width = 0, height = 0;
  int sourceKind = 0;  // 1 JPEG, 2 bitmap-derived (BMP, GIF), 3 TIFF, 4 PNG
  std::string colorSpace = "DeviceRGB";  // DeviceGray, DeviceRGB, DeviceCMYK or Indexed
  std::string palette;                   // Indexed: RGB triples over DeviceRGB
  int bitsPerComponent = 8;
  std::vector<int> decode;  // the /Decode array, empty for none
  ImageCoding coding = ImageCoding::Samples;
  bool compressAlways = false;  // samples that are Flate-compressed whatever the setting
  int ccittK = 0;
  bool ccittBlackIs1 = false;
  bool ccittByteAlign = false;
  // One image object per strip; several only for passed-through CCITT strips, which are then
  // stacked from the top in a form.
  std::vector<ImageStrip> strips;
  // 8-bit alpha samples (width x height), empty when the picture is opaque.
  std::string alpha;
  int resolutionX = 0, resolutionY = 0;
  int resolutionUnit = 0;  // 0 none read, 1 without unit, 2 per inch, 3 per centimetre

  int Components() const;
  // Bytes of one packed row of samples.
  std::size_t RowBytes() const;
};

// The decoders, one per file (image_<format>.cpp). `page` chooses a TIFF page (1-based, clamped).
DecodedImage DecodeJpeg(std::string_view bytes);
DecodedImage DecodePng(std::string_view bytes);
DecodedImage DecodeGif(std::string_view bytes);
DecodedImage DecodeBmp(std::string_view bytes);
DecodedImage DecodeTiff(std::string_view bytes, int page);

// Drops the alpha samples when every one is 0 or every one is 255: a picture that would be
// invisible (a reserved byte left at 0) or is opaque anyway needs no mask.
void DropUselessAlpha(DecodedImage& image);

}  // namespace veltrane::pdf
