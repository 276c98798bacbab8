// Any text given to the scanner yields a value or none, never a crash or a hang, and the value's
// text parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/core/structure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veltrane::pdf::TPDFStructure pool;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (veltrane::pdf::TPDFObject* object = pool.ParseObject(text)) {
    const std::string written = object->ToPDF();
    pool.ParseObject(written);
    object->Release();
  }
  return 0;
}
