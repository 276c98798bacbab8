// TPDFImage: writing a decoded picture as image objects, and its masks.
#include "pdf/content/image.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/filters.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {
namespace {

// A named colour space is written as its name. Indexed becomes [/Indexed /DeviceRGB hival lookup],
// where hival is the highest index, the number of RGB triples less one: a 768-byte palette gives
// 255.
TPDFObject* ColorSpaceObject(TPDFStructure& pool, const DecodedImage& d) {
  if (d.colorSpace != "Indexed") return pool.NewName(d.colorSpace);
  TPDFArray* indexed = pool.NewArray();
  indexed->Add(pool.NewName("Indexed"));
  indexed->Add(pool.NewName("DeviceRGB"));
  indexed->Add(pool.NewNumeric(static_cast<double>(d.palette.size() / 3) - 1));
  indexed->Add(pool.NewString(d.palette, 1));
  return indexed;
}

// Writes one strip as an indirect image XObject whose Height is the strip's rows, not the whole
// picture's. The strip's data is moved out. Only raw Samples are compressed here, by the document
// setting or compressAlways; the other codings arrive already coded and only get the filter that
// names them.
TPDFStream* ImageStream(TPDFDocument& document, const DecodedImage& d, ImageStrip& strip, bool compress) {
  TPDFStructure& pool = document.Pool();
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Type", pool.NewName("XObject"));
  dict->SetValue("Subtype", pool.NewName("Image"));
  dict->SetValue("Width", pool.NewNumeric(d.width));
  dict->SetValue("Height", pool.NewNumeric(strip.rows));
  dict->SetValue("ColorSpace", ColorSpaceObject(pool, d));
  dict->SetValue("BitsPerComponent", pool.NewNumeric(d.bitsPerComponent));
  std::string data = std::move(strip.data);
  switch (d.coding) {
    case ImageCoding::Samples:
      if (compress || d.compressAlways) {
        data = Deflate(data);
        dict->SetValue("Filter", pool.NewName("FlateDecode"));
      }
      break;
    case ImageCoding::FlateSamples: dict->SetValue("Filter", pool.NewName("FlateDecode")); break;
    case ImageCoding::Dct: dict->SetValue("Filter", pool.NewName("DCTDecode")); break;
    // The PackBits rows are deflated here, and the filters are listed in decoding order: a reader
    // inflates first, then expands the runs.
    case ImageCoding::FlateRunLength: {
      data = Deflate(data);
      TPDFArray* filters = pool.NewArray();
      filters->Add(pool.NewName("FlateDecode"));
      filters->Add(pool.NewName("RunLengthDecode"));
      dict->SetValue("Filter", filters);
      break;
    }
    // Columns and Rows give this strip's own size, so each strip decodes on its own.
    case ImageCoding::Ccitt: {
      dict->SetValue("Filter", pool.NewName("CCITTFaxDecode"));
      TPDFDictionary* parms = pool.NewDictionary();
      parms->SetValue("K", pool.NewNumeric(d.ccittK));
      parms->SetValue("Columns", pool.NewNumeric(d.width));
      parms->SetValue("Rows", pool.NewNumeric(strip.rows));
      if (d.ccittBlackIs1) parms->SetValue("BlackIs1", pool.NewBoolean(true));
      if (d.ccittByteAlign) parms->SetValue("EncodedByteAlign", pool.NewBoolean(true));
      dict->SetValue("DecodeParms", parms);
      break;
    }
  }
  if (!d.decode.empty()) {
    TPDFArray* decode = pool.NewArray();
    for (int v : d.decode) decode->Add(pool.NewNumeric(v));
    dict->SetValue("Decode", decode);
  }
  TPDFStream* stream = pool.NewStreamWithDict(dict, std::move(data));
  document.AddIndirect(stream);
  return stream;
}

// Several strips: a form of the unit square in which each strip image fills its share of the
// height, the first strip at the top.
TPDFStream* StripForm(TPDFDocument& document, const DecodedImage& d, const std::vector<TPDFStream*>& images,
                      const std::string& name) {
  TPDFStructure& pool = document.Pool();
  TPDFDictionary* names = pool.NewDictionary();
  std::string content;
  // top counts the rows already placed, from the picture's top. Each strip is scaled to
  // rows/height of the unit square and lifted by the rows below it. For height 100 and strips of
  // 60 and 40 rows, the first gets scale 0.6 and offset 0.4, and the second gets 0.4 and offset 0.
  int top = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Strip names are the resource name plus s1, s2, and so on, looked up in this form's own
    // /XObject resources.
    const std::string strip = name + "s" + std::to_string(i + 1);
    names->SetValue(strip, pool.NewIndRef(images[i]->Number, images[i]->Generation));
    const int rows = d.strips[i].rows;
    content += "q 1 0 0 ";
    AppendNumber(content, static_cast<double>(rows) / d.height, 6);
    content += " 0 ";
    AppendNumber(content, static_cast<double>(d.height - top - rows) / d.height, 6);
    content += " cm /" + strip + " Do Q\n";
    top += rows;
  }
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Type", pool.NewName("XObject"));
  dict->SetValue("Subtype", pool.NewName("Form"));
  // The BBox is the unit square, the same space one image fills, so the form is drawn like a
  // single image.
  dict->SetValue("BBox", pool.NewNumberArray({0, 0, 1, 1}));
  TPDFDictionary* resources = pool.NewDictionary();
  resources->SetValue("XObject", names);
  dict->SetValue("Resources", resources);
  TPDFStream* form = pool.NewStreamWithDict(dict, std::move(content));
  document.AddIndirect(form);
  return form;
}

TPDFArray* Ranges(TPDFStructure& pool, const std::vector<int>& values) {
  TPDFArray* mask = pool.NewArray();
  for (int v : values) mask->Add(pool.NewNumeric(v));
  return mask;
}

}  // namespace

// Alpha is kept deflated, ready for BuildAlphaImage. dictionary is the first strip's. imageObject
// is that stream itself or, when there are several strips, the form that stacks them.
std::unique_ptr<TPDFImage> BuildImage(TPDFDocument& document, DecodedImage d, bool compress, std::string name) {
  auto image = std::make_unique<TPDFImage>();
  image->owner = &document;
  image->resourceName = std::move(name);
  image->width = d.width;
  image->height = d.height;
  image->sourceKind = d.sourceKind;
  image->compress = compress;
  image->resolutionX = d.resolutionX;
  image->resolutionY = d.resolutionY;
  image->resolutionUnit = d.resolutionUnit;
  image->colorSpace = d.colorSpace;
  image->palette = d.palette;
  image->bitsPerComponent = d.bitsPerComponent;
  image->decode = d.decode;
  if (!d.alpha.empty()) image->alpha = Deflate(d.alpha);
  std::vector<TPDFStream*> streams;
  for (ImageStrip& strip : d.strips) {
    streams.push_back(ImageStream(document, d, strip, compress));
    image->strips.push_back(streams.back()->Dict());
  }
  image->dictionary = image->strips.front();
  image->imageObject = streams.size() == 1 ? streams.front() : StripForm(document, d, streams, image->resourceName);
  return image;
}

// The stored alpha is already deflated, so it goes in as FlateSamples, which adds the filter
// without compressing again. One strip covers the whole height.
std::unique_ptr<TPDFImage> BuildAlphaImage(TPDFDocument& document, const TPDFImage& image, std::string name) {
  if (image.alpha.empty()) return nullptr;
  DecodedImage grey;
  grey.width = image.width;
  grey.height = image.height;
  grey.sourceKind = image.sourceKind;
  grey.colorSpace = "DeviceGray";
  grey.coding = ImageCoding::FlateSamples;
  grey.strips.push_back({image.height, image.alpha});
  return BuildImage(document, std::move(grey), true, std::move(name));
}

// Reads the written dictionary rather than the decoder's fields. A missing BitsPerComponent counts
// as 1. The Decode array is compared through its written text.
bool TPDFImage::IsStencilMask() const {
  if (IsForm() || dictionary == nullptr) return false;
  const TPDFObject* flag = dictionary->GetValue("ImageMask", true);
  if (flag == nullptr || flag->Kind() != ObjectKind::Boolean || !static_cast<const TPDFBoolean*>(flag)->Value) return false;
  if (dictionary->GetValue("Mask") || dictionary->GetValue("SMask") || dictionary->GetValue("ColorSpace")) return false;
  if (dictionary->GetInteger("BitsPerComponent", 1) != 1) return false;
  const TPDFArray* decode = dictionary->GetArray("Decode");
  if (decode == nullptr) return dictionary->GetValue("Decode") == nullptr;
  const std::string text = decode->ToPDF();
  return text == "[ 0 1 ]" || text == "[ 1 0 ]";
}

// ColorSpace must be the name DeviceGray, not an array, and the image must carry no mask of its
// own.
bool TPDFImage::IsPlainGrey() const {
  if (IsForm() || dictionary == nullptr) return false;
  return dictionary->GetText("ColorSpace") == "DeviceGray" && dictionary->GetValue("ColorSpace", true)->AsName() &&
         !dictionary->GetValue("ImageMask") && !dictionary->GetValue("Mask") && !dictionary->GetValue("SMask");
}

bool TPDFImage::SetColorKeyMask(const std::array<int, 3>& low, const std::array<int, 3>& high) {
  // max is the largest sample value: 255 for 8 bits, 1 for 1 bit; the shift is capped at 16.
  const int max = (1 << std::min(bitsPerComponent, 16)) - 1;
  // A colour value 0..255 as a sample value of this image.
  const auto sample = [&](int v) { return static_cast<int>(std::lround(v * static_cast<double>(max) / 255)); };
  std::vector<int> key;
  // Each channel's range is scaled: with 4 bits (max 15), a low of 200 becomes lround(200*15/255)
  // = 12.
  if (colorSpace == "DeviceRGB") {
    for (int c = 0; c < 3; ++c) key.insert(key.end(), {sample(low[c]), sample(high[c])});
  } else if (colorSpace == "DeviceCMYK") {
    // Black left out; inverted files store 255 - ink.
    const bool inverted = !decode.empty();
    // Each ink range is the complement of its colour range, with the ends swapped: red 200..255
    // gives cyan 0..55. With a /Decode the values go in as given and black is 255..255; otherwise
    // black is 0..0.
    for (int c = 0; c < 3; ++c)
      key.insert(key.end(), inverted ? std::initializer_list<int>{low[c], high[c]} : std::initializer_list<int>{255 - high[c], 255 - low[c]});
    key.insert(key.end(), inverted ? std::initializer_list<int>{255, 255} : std::initializer_list<int>{0, 0});
  } else if (colorSpace == "DeviceGray") {
    // Only grey pixels exist: those whose value lies in every component's range.
    const int lo = std::max({low[0], low[1], low[2]}), hi = std::min({high[0], high[1], high[2]});
    if (lo > hi) return true;  // no pixel has such a colour
    int a = static_cast<int>(std::ceil(lo * static_cast<double>(max) / 255 - 1e-9));
    int b = static_cast<int>(std::floor(hi * static_cast<double>(max) / 255 + 1e-9));
    if (a > b) return true;
    // A /Decode that starts at 1 inverts the stored levels, so the range is mirrored: 210..250 at
    // 8 bits becomes 5..45.
    if (decode.size() == 2 && decode[0] == 1) std::tie(a, b) = std::pair{max - b, max - a};
    key = {a, b};
  } else {
    // Indexed: the first run of palette entries with such a colour (a key holds one range).
    int first = -1, last = -1;
    // Only whole triples are scanned. The run stops at the first miss after a match: if entries 1
    // and 2 match and 3 does not, the key is 1..2, and a later match at 5 is ignored.
    for (int i = 0; i * 3 + 2 < static_cast<int>(palette.size()); ++i) {
      bool inside = true;
      for (int c = 0; c < 3; ++c) {
        const int v = static_cast<unsigned char>(palette[static_cast<std::size_t>(i * 3 + c)]);
        inside = inside && v >= low[c] && v <= high[c];
      }
      if (inside && first < 0) first = last = i;
      else if (inside && last == i - 1) last = i;
      else if (first >= 0) break;
    }
    if (first < 0) return true;
    key = {first, last};
  }
  // Every strip dictionary gets its own copy of the same key array.
  for (TPDFDictionary* strip : strips) strip->SetValue("Mask", Ranges(owner->Pool(), key));
  return true;
}

// Rejects a form, the image itself, and a mask from another document's pool. The reference points
// at the mask's drawn object.
bool TPDFImage::SetMaskImage(const TPDFImage& mask) {
  if (IsForm() || &mask == this || mask.owner != owner) return false;
  const char* key = mask.IsStencilMask() ? "Mask" : mask.IsPlainGrey() ? "SMask" : nullptr;
  if (key == nullptr) return false;
  const TPDFObject* object = mask.imageObject;
  dictionary->SetValue(key, owner->Pool().NewIndRef(object->Number, object->Generation));
  return true;
}

}  // namespace veltrane::pdf
