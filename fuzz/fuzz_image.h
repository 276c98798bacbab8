// Shared by the image decoder fuzz targets: lower limits, then the decoded picture written into a
// document, masked and saved.
#pragma once

#include "pdf/content/image.h"
#include "pdf/content/image_limits.h"

namespace veltrane::fuzz {

template <class Decode>
int WriteDecoded(Decode decode) {
  pdf::SetImageLimits({4096, 4'000'000, 1u << 20});
  pdf::DecodedImage decoded;
  try {
    decoded = decode();
  } catch (const pdf::ImageDecodeError&) {
    return 0;
  }
  pdf::TPDFDocument document;
  document.NewDocumentTemplate();
  auto image = pdf::BuildImage(document, std::move(decoded), true, "VEREIm00000000");
  auto alpha = pdf::BuildAlphaImage(document, *image, "VEREIm00000001");
  if (alpha) image->SetMaskImage(*alpha);
  image->SetColorKeyMask({250, 250, 250}, {255, 255, 255});
  document.WriteToString();
  return 0;
}

}  // namespace veltrane::fuzz
