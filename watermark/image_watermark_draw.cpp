// ImageWatermark::Draw: the picture is added to the document once and drawn on each selected page.
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "pdf/content/engine.h"
#include "watermark/base64.h"
#include "watermark/image_watermark.h"
#include "watermark/layer_style.h"
#include "watermark/page_selection.h"

namespace veltrane::watermark {
namespace {

// The picture's w x h turned by `angle` about its centre, which sits on `centre`: its
// bottom-left corner before turning (y grows downwards).
Point CornerAroundCentre(Point centre, double w, double h, int angle) {
  const double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  return {centre.x - w / 2 * c + h / 2 * s, centre.y + w / 2 * s + h / 2 * c};
}

// The rotated box of w x h fitted into the area keeping its proportions.
ImageDrawing Fitted(const Rect& area, double w, double h, int angle) {
  const RotatedBox box = RotateBox(w, h, angle, true);
  ImageDrawing d;
  d.angle = angle;
  if (box.width <= 0 || box.height <= 0) return d;
  Rect fitted = area;
  double scale = 0;
  if (area.height * box.width < area.width * box.height) {
    const double narrow = std::round((area.width - area.height * box.width / box.height) / 2);
    fitted.left += narrow, fitted.width -= 2 * narrow;
    scale = fitted.width / box.width;
  } else {
    const double lower = std::round((area.height - area.width * box.height / box.width) / 2);
    fitted.top += lower, fitted.height -= 2 * lower;
    scale = fitted.height / box.height;
  }
  d.anchor = {fitted.left + box.reference.x * scale, fitted.top + box.reference.y * scale};
  d.width = w * scale, d.height = h * scale;
  d.link = fitted;
  return d;
}

}  // namespace

ImageDrawing PlaceImage(const ImageWatermark& w, const PagePlacement& place, double pixelWidth, double pixelHeight) {
  const Rect& area = place.area;
  const int angle = place.effectiveRotation;
  if (w.Layout == wm_origin) {
    const double iw = w.imagewidth, ih = w.imageheight;
    const RotatedBox box = RotateBox(iw, ih, angle, true);
    const Point corner = GridCell(area, place.effectivePosition, box.width, box.height);
    return {{corner.x + box.reference.x, corner.y + box.reference.y}, iw, ih, angle, {corner.x, corner.y, box.width, box.height}};
  }
  if (w.Layout == wm_strech && (angle % 90 == 0 || angle % 45 != 0)) {
    // The picture as the largest turned rectangle whose corners touch the four sides of the
    // area, centred in it; quarter turns fill the area exactly.
    double along = area.width, across = area.height;  // along the turned x axis, and across it
    const int phi = angle % 90;
    if (phi != 0) {
      const double t = std::tan(phi * std::numbers::pi / 180);
      const double g = (area.height - area.width * t) / (1 / t - t);
      if (!(g >= 0 && g <= area.width)) return Fitted(area, pixelWidth, pixelHeight, angle);
      along = (area.width - g) / std::cos(phi * std::numbers::pi / 180);
      across = g / std::sin(phi * std::numbers::pi / 180);
    }
    const bool odd = (angle / 90) % 2 == 1;
    const double iw = odd ? across : along, ih = odd ? along : across;
    const Point centre{area.left + area.width / 2, area.top + area.height / 2};
    return {CornerAroundCentre(centre, iw, ih, angle), iw, ih, angle, area};
  }
  return Fitted(area, pixelWidth, pixelHeight, angle);
}

bool ImageWatermark::Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const {
  if (ImageSteam.empty()) return false;
  const std::optional<std::string> bytes = DecodeBase64(ImageSteam);
  if (!bytes) {
    context.Log("Veltrane:-Image watermark: the picture's Base64 text is damaged");
    return false;
  }
  const int origin = engine.GetOrigin();
  engine.SetMeasurementUnits(0);
  engine.SetOrigin(1);
  engine.CompressImages(1);
  const int picture = engine.AddImageFromBytes(*bytes, 1);
  if (picture == 0) {
    context.Log("Veltrane:-Image watermark: " + engine.LastImageError());
    engine.SetOrigin(origin);
    return false;
  }
  const int mask = engine.AddImageAlpha(picture);
  engine.SelectImage(picture);
  const double pixelWidth = engine.ImageWidth(), pixelHeight = engine.ImageHeight();
  // The mask changes the image itself, so setting it once serves every page.
  if (mask != 0) {
    if (engine.SetImageMaskFromImage(mask) != 1) throw std::runtime_error("Assertion failure");
  } else if (TransEnable) {
    const Rgb c = SplitColor(TransColor);
    if (engine.SetImageMask(c.red, c.green, c.blue, c.red, c.green, c.blue) != 1) throw std::runtime_error("Assertion failure");
  }

  bool ok = true;
  const int count = engine.PageCount();
  const std::vector<bool> selected = SelectPages({PageNo, PageRange, PageOnlyOdd, PageOnlyEven}, context.global, count);
  for (int page = 1; page <= count; ++page) {
    if (!selected[static_cast<size_t>(page)] || engine.SelectPage(page) != 1) continue;
    const auto place = PlacePage(engine, {marTop, marLeft, marRight, marBottom}, Rotation, Position, context);
    if (!place) continue;
    engine.IsolatePageContent();
    const int layer = engine.NewLayer();
    if (layer == 0 || engine.SelectLayer(layer) != 1) continue;
    if (TransparencyOf(Opacity) != 0) engine.SetTransparency(TransparencyOf(Opacity));
    engine.SelectImage(picture);
    const ImageDrawing d = PlaceImage(*this, *place, pixelWidth, pixelHeight);
    engine.DrawRotatedImage(d.anchor.x, d.anchor.y, d.width, d.height, d.angle);
    if (LinkAdd && !AddLinks(engine, page, d.link.left, d.link.top, d.link.width, d.link.height)) ok = false;
    engine.EncapsulateLayer();
    if (IsBackground) engine.MoveLayer(layer, 1);
  }
  engine.SetOrigin(origin);
  return ok;
}

}  // namespace veltrane::watermark
