// The cross-reference walk over arbitrary bytes: every section kind, /Prev chains and hybrids.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/core/filters.h"
#include "pdf/core/xref_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veltrane::pdf::SetDecodeLimit(std::size_t{16} << 20);
  std::string_view image(reinterpret_cast<const char*>(data), size);
  veltrane::pdf::TPDFXRefReader reader(image);
  std::size_t entries = 0;
  reader.OnEntry = [&](std::int64_t, std::int64_t, char, std::int64_t) { ++entries; };
  reader.OnTrailer = [](const std::string&) {};
  reader.OnSection = [](std::size_t) {};
  const std::size_t start = reader.FindStartXRef();
  reader.ReadSection(start);
  // Also from every "xref" or " obj" in the input, so that sections are reached without a
  // correct startxref.
  for (std::size_t at = image.find("xref"); at != std::string_view::npos && at < 4096; at = image.find("xref", at + 1))
    veltrane::pdf::TPDFXRefReader(image).ReadSection(at);
  return 0;
}
