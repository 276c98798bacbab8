/*
 * Parses the image-watermark options into an ImageOptions and builds one image watermark entry
 * from them. TakeImageOption is called once for each option and its value. It returns false only
 * for options it does not know, so the caller can offer them to other parsers, and it reports a
 * bad value through `problem`. MakeImageWatermark then reads the picture, stores it base64-encoded
 * and copies pages, placement, opacity, rotation and link from a text watermark the caller has
 * already parsed.
 */
#include "image_watermark_options.h"

#include <fstream>
#include <iterator>

#include "option_values.h"
#include "watermark/base64.h"
#include "watermark/image_watermark.h"

namespace veltrane::tool {

const char* const kImageUsage =
    "  --image FILE       stamp a picture (JPEG, PNG, GIF, TIFF, BMP), stored once in the output;\n"
    "                     layout fit (default: as large as the margin area allows), stretch, or\n"
    "                     origin at --size W,H points in its --position; a PNG's alpha is kept\n"
    "  --size W,H         with --image: the picture's size in points (layout origin)\n"
    "  --transparent RRGGBB with --image: this colour of the picture is not painted\n";

// True means the option was recognised, even when its value was bad; the caller must check
// `problem` as well as the return value.
bool TakeImageOption(ImageOptions& image, const std::string& option, const std::string& v, std::string& problem) {
  if (option == "--image") {
    image.file = v;
  } else if (option == "--size") {
    const auto comma = v.find(',');
    if (comma == std::string::npos || !ParseInt(v.substr(0, comma), image.width) ||
        !ParseInt(v.substr(comma + 1), image.height) || image.width < 0 || image.height < 0 || image.width > 100000 ||
        image.height > 100000)
      problem = "--size wants the picture's width and height in whole points: W,H";
    // A recorded size makes origin the default layout in MakeImageWatermark when no --layout is
    // given.
    image.sized = true;
  } else if (option == "--layout") {
    image.layoutGiven = true;
    if (v == "fit") image.layout = watermark::wm_fit;
    else if (v == "stretch") image.layout = watermark::wm_strech;
    else if (v == "origin") image.layout = watermark::wm_origin;
    else problem = "--layout must be fit, stretch or origin";
  } else if (option == "--transparent") {
    image.transparent = true;
    if (!ParseColor(v, image.transparentColor)) problem = "--transparent wants RRGGBB, e.g. FFFFFF";
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<watermark::TWaterMark> MakeImageWatermark(const std::string& name, const ImageOptions& image,
                                                          const watermark::TextWatermark& shared, std::string& problem) {
  std::ifstream in(image.file, std::ios::binary);
  // The bytes are read before the check; an unopened stream yields an empty string, and the
  // is_open test then reports the file.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    problem = image.file + ": cannot read the picture";
    return nullptr;
  }
  auto entry = std::make_shared<watermark::TWaterMark>(name, watermark::kImageKind);
  auto& w = *entry->As<watermark::ImageWatermark>();
  w.ImageSteam = watermark::EncodeBase64(bytes);
  // An explicit --layout wins; otherwise --size alone picks origin, else fit. For example, "--size
  // 200,100" without --layout places a 200 by 100 point picture at its position.
  w.Layout = image.layoutGiven ? image.layout : image.sized ? watermark::wm_origin : watermark::wm_fit;
  // Width and height are copied even without --size, in which case both are 0.
  w.imagewidth = image.width, w.imageheight = image.height;
  w.TransEnable = image.transparent, w.TransColor = image.transparentColor;
  // Everything from here on comes from `shared`, the text-watermark settings, so the image follows
  // the same pages and placement options.
  w.Rotation = shared.Rotation;
  w.Position = shared.Position;
  w.marTop = shared.marTop, w.marLeft = shared.marLeft, w.marRight = shared.marRight, w.marBottom = shared.marBottom;
  w.Opacity = shared.Opacity;
  w.IsBackground = shared.IsBackground;
  w.PageNo = shared.PageNo, w.PageRange = shared.PageRange;
  w.PageOnlyOdd = shared.PageOnlyOdd, w.PageOnlyEven = shared.PageOnlyEven;
  w.LinkAdd = shared.LinkAdd, w.LinkIsWeb = shared.LinkIsWeb, w.LinkWeb = shared.LinkWeb;
  return entry;
}

}  // namespace veltrane::tool
