#pragma once
// TPDFImage: one picture of a document, written once as an image object (or, for a TIFF page in
// several CCITT strips, a form holding one image per strip) and drawn by name on any number of
// pages.
//
//   auto image = BuildImage(document, DecodeJpeg(bytes), false, "VEREIm0a1b2c3d");
//   image->SetColorKeyMask({255, 255, 255}, {255, 255, 255});   // white is not painted
//
// Masks change the object's dictionary, so they hold wherever the image is drawn.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/content/image_decoded.h"
#include "pdf/core/document.h"

namespace veltrane::pdf {

// The formats recognised from a file's first bytes, in the order they are tested.
enum class ImageFormat { Unknown, PlaceableMetafile, EnhancedMetafile, Bmp, Jpeg, Tiff, Png, Gif };
ImageFormat DetectImageFormat(std::string_view bytes);
const char* ImageFormatName(ImageFormat format);

// Decodes a picture file of any format we read; throws ImageDecodeError (metafiles and unknown
// formats included) with the reason.
DecodedImage DecodeImage(std::string_view bytes, int tiffPage);

class TPDFImage {
 public:
  TPDFDocument* owner = nullptr;
  std::string resourceName;
  TPDFObject* imageObject = nullptr;  // the object drawn: an image, or a form of strips
  int width = 0, height = 0;
  TPDFDictionary* dictionary = nullptr;  // the image's dictionary (the first strip's for a form)
  int sourceKind = 0;
  bool compress = false;
  int resolutionX = 0, resolutionY = 0, resolutionUnit = 0;

  // What masks need to know of the samples.
  std::string colorSpace;
  std::string palette;
  int bitsPerComponent = 8;
  std::vector<int> decode;
  std::vector<TPDFDictionary*> strips;  // every image dictionary (one unless a form)
  std::string alpha;                     // deflated 8-bit alpha samples; empty when opaque

  bool IsForm() const { return strips.size() > 1; }
  // ImageMask true, no Mask, SMask or ColorSpace, 1 bit, /Decode absent, [0 1] or [1 0].
  bool IsStencilMask() const;
  // DeviceGray without ImageMask, Mask or SMask.
  bool IsPlainGrey() const;

  // Pixels whose colour lies within low..high (0-255 per red, green, blue) are not painted; the
  // key is put in the image's own sample values (grey level, palette index, ink).
  bool SetColorKeyMask(const std::array<int, 3>& low, const std::array<int, 3>& high);
  // `mask` becomes the /Mask (a stencil) or the /SMask (a plain grey image); false otherwise and
  // for a form of strips.
  bool SetMaskImage(const TPDFImage& mask);
};

// Writes the decoded picture into the document as new indirect objects; `compress` is the
// document's setting for samples. Strip images of a form get names derived from `name`.
std::unique_ptr<TPDFImage> BuildImage(TPDFDocument& document, DecodedImage decoded, bool compress, std::string name);

// A plain grey image of `image`'s alpha samples; nullptr when it has none.
std::unique_ptr<TPDFImage> BuildAlphaImage(TPDFDocument& document, const TPDFImage& image, std::string name);

}  // namespace veltrane::pdf
