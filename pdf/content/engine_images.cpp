// TPDFEngine: adding pictures to the selected document, masking and drawing them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/content/engine.h"
#include "pdf/content/image_limits.h"
#include "pdf/content/painter_number.h"
#include "pdf/content/resources.h"

namespace veltrane::pdf {

// The pointer is taken before the move because `image` is empty afterwards. Only the unique_ptr
// moves when the vector grows, so `kept` keeps pointing at the same picture. The picture also
// becomes the selected one, which is what ImageWidth, SetImageMask and DrawRotatedImage act on.
int TPDFEngine::KeepImage(std::unique_ptr<TPDFImage> image) {
  DrawingState& d = Drawing();
  TPDFImage* kept = image.get();
  d.images.push_back(std::move(image));
  d.selected_image = kept;
  return IssueId(EngineObjectKind::Image, kept);
}

TPDFImage* TPDFEngine::FindImage(int imageId) {
  // LookupId is asked for an entry of the image kind; when it finds none, the result is null and
  // every caller returns 0.
  const IdEntry* entry = LookupId(imageId, EngineObjectKind::Image);
  return entry ? static_cast<TPDFImage*>(const_cast<void*>(entry->object)) : nullptr;
}

TPDFImage* TPDFEngine::SelectedImage() { return Drawing().selected_image; }

int TPDFEngine::AddImageFromStream(std::istream& in, int index) {
  // Read at most one byte beyond the limit, so that an endless stream cannot fill the memory.
  const std::size_t limit = CurrentImageLimits().maxFileBytes;
  std::string bytes;
  char chunk[65536];
  // The limit is checked before each read, so the last read can still add up to one whole chunk
  // past it.
  while (in && bytes.size() <= limit) {
    in.read(chunk, sizeof chunk);
    // A short final read sets failbit and ends the loop, but gcount still reports the bytes that
    // call did read, so the tail is kept.
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return AddImageFromBytes(bytes, index);
}

int TPDFEngine::AddImageFromBytes(std::string_view bytes, int index) {
  // The message is cleared first, so after a success it is empty.
  lastImageError_.clear();
  // A document that refuses changes yields 0, with its own reason copied as the message.
  if (!Doc().CannotChangeReason().empty()) {
    lastImageError_ = Doc().CannotChangeReason();
    return 0;
  }
  try {
    DecodedImage decoded = DecodeImage(bytes, index);
    // Whether the picture is compressed follows the selected document's CompressImages setting at
    // the moment of adding, not at save time.
    return KeepImage(BuildImage(Doc(), std::move(decoded), selected_->compressImages != 0, NewResourceName("VEREIm")));
  } catch (const ImageDecodeError& e) {
    lastImageError_ = e.what();
  } catch (const std::bad_alloc&) {
    lastImageError_ = "not enough memory for the picture";
  }
  return 0;
}

int TPDFEngine::AddImageAlpha(int imageId) {
  const TPDFImage* image = FindImage(imageId);
  if (image == nullptr) return 0;
  // A null result from BuildAlphaImage gives 0. On success, the new picture replaces the previous
  // selection through KeepImage.
  auto alpha = BuildAlphaImage(Doc(), *image, NewResourceName("VEREIm"));
  return alpha ? KeepImage(std::move(alpha)) : 0;
}

int TPDFEngine::SelectImage(int imageId) {
  TPDFImage* image = FindImage(imageId);
  if (image == nullptr) return 0;
  Drawing().selected_image = image;
  return 1;
}

int TPDFEngine::ImageWidth() {
  const TPDFImage* image = SelectedImage();
  return image ? image->width : 0;
}

int TPDFEngine::ImageHeight() {
  const TPDFImage* image = SelectedImage();
  return image ? image->height : 0;
}

int TPDFEngine::CompressImages(int flag) {
  // Only 0 and 1 are accepted. The flag affects only pictures added afterwards to the selected
  // document.
  if (flag != 0 && flag != 1) return 0;
  selected_->compressImages = flag;
  return 1;
}

int TPDFEngine::SetImageMask(double red1, double green1, double blue1, double red2, double green2, double blue2) {
  TPDFImage* image = SelectedImage();
  if (image == nullptr) return 0;
  // Each component is clamped to 0..1 and scaled to 0..255, e.g. 0.5 becomes 127.5, which rounds
  // to 128, and 1.7 becomes 255.
  const auto level = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return image->SetColorKeyMask({level(red1), level(green1), level(blue1)}, {level(red2), level(green2), level(blue2)}) ? 1 : 0;
}

int TPDFEngine::SetImageMaskFromImage(int maskImageId) {
  TPDFImage* image = SelectedImage();
  const TPDFImage* mask = FindImage(maskImageId);
  // Both the selected picture and the mask picture must exist, or nothing changes.
  if (image == nullptr || mask == nullptr) return 0;
  return image->SetMaskImage(*mask) ? 1 : 0;
}

int TPDFEngine::DrawRotatedImage(double left, double bottom, double width, double height, double angle) {
  TPDFImage* image = SelectedImage();
  TPDFPainter* painter = ActivePainter();
  if (image == nullptr || painter == nullptr || !std::isfinite(angle)) return 0;
  // The picture is registered as a page XObject first, so the name used by Do below resolves on
  // this page.
  RegisterPageResource("XObject", image->resourceName, image->imageObject);
  const double radians = angle * std::numbers::pi / 180, c = std::cos(radians), s = std::sin(radians);
  const int precision = painter->Precision();
  // q and Q bracket the drawing, so the two matrix changes and any fill colour written here do not
  // carry over to later content.
  painter->AppendLine("q");
  // A stencil mask paints in the current fill colour, so a pending fill colour is written inside
  // the q first.
  if (image->IsStencilMask()) painter->WritePendingFillColor();
  std::string line;
  // This matrix rotates about (left, bottom) and moves the origin there. With angle 90, c is about
  // 0 and s is 1, giving 0 1 -1 0 x y, so the picture's width runs up the page.
  for (double v : {c, s, -s, c, ToPointsX(left), ToPointsY(bottom)}) AppendContentNumber(line, v, precision);
  painter->AppendLine(line + "cm");
  line.clear();
  // An image occupies the unit square of its space, so scaling by the width and height in points
  // sets its drawn size in the rotated frame.
  for (double v : {ToPointsLength(width), 0.0, 0.0, ToPointsLength(height), 0.0, 0.0}) AppendContentNumber(line, v, precision);
  painter->AppendLine(line + "cm");
  painter->AppendLine("/" + image->resourceName + " Do");
  painter->AppendLine("Q");
  painter->CopyBackNow();
  return 1;
}

}  // namespace veltrane::pdf
