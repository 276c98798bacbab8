/*
 * Turns opacity 0-255, clamped first, into the engine's transparency percentage: 255 gives 0, 128
 * gives 50, 0 gives 100.
 */
#include "watermark/layer_style.h"

#include <algorithm>
#include <cmath>

namespace veltrane::watermark {

int TransparencyOf(int32_t opacity) {
  const double o = std::clamp(opacity, 0, 255);
  return static_cast<int>(std::lround((1 - o / 255.0) * 100));
}

}  // namespace veltrane::watermark
