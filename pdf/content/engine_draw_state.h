#pragma once
// What the engine's drawing methods keep per document: its fonts, the selected font, the
// layers of the page being drawn on, the transparency states made so far, and its images.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/content/font.h"
#include "pdf/content/image.h"
#include "pdf/content/layers.h"

namespace veltrane::pdf {

struct DrawingState {
  explicit DrawingState(TPDFDocument& document) : layers(document) {}

  std::vector<std::unique_ptr<TPDFFont>> fonts;
  TPDFFont* selected_font = nullptr;
  TPDFLayers layers;
  struct GState {
    std::string name;
    const TPDFObject* object = nullptr;
  };
  std::unordered_map<int, GState> gstates;  // by opacity 0..100
  int name_counter = 0;                     // for generated resource names
  std::vector<std::unique_ptr<TPDFImage>> images;
  TPDFImage* selected_image = nullptr;
};

}  // namespace veltrane::pdf
