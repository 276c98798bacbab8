#pragma once
// How a watermark's colours and opacity reach the engine: Windows colours split into fractions,
// opacity 0-255 turned into the engine's transparency percentage.

#include <cstdint>

namespace veltrane::watermark {

struct Rgb {
  double red, green, blue;
};

// A Windows colour value (red in the low byte) as fractions of 255.
inline Rgb SplitColor(int32_t color) {
  const auto c = static_cast<uint32_t>(color);
  return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
}

// round((1 - opacity / 255) * 100); 0 for an opaque watermark, which needs no transparency state.
int TransparencyOf(int32_t opacity);

}  // namespace veltrane::watermark
