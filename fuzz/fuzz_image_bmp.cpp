// The BMP decoder over arbitrary bytes, and the picture written into a document with its masks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  return veltrane::fuzz::WriteDecoded([&] { return veltrane::pdf::DecodeBmp(bytes); });
}
