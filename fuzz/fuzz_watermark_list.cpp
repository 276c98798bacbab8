// The watermark list file over arbitrary bytes: read, written back and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "watermark/watermark_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veltrane::watermark::TWatermarkList list;
  list.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  veltrane::watermark::TWatermarkList again;
  again.LoadFromText(list.ToText());
  return 0;
}
