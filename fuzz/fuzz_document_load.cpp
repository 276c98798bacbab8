// Whole-document loading, page access, parsing every object and saving, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/core/document.h"
#include "pdf/core/filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Sets the decode limit to 16 << 20, which is 16,777,216, before any loading.
  veltrane::pdf::SetDecodeLimit(std::size_t{16} << 20);
  veltrane::pdf::TPDFDocument doc;
  if (!doc.LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  veltrane::pdf::TPDFPageTree& tree = doc.PageTree();
  const int pages = tree.PageCount();
  // At most the first 50 pages are visited, whatever count the document gives.
  for (int n = 1; n <= pages && n <= 50; ++n) {
    if (!tree.SelectPage(n)) continue;
    tree.PageWidth();
    tree.PageBox(veltrane::pdf::TPDFPageTree::TrimBox, 2);
    tree.MaterialiseInherited();
  }
  doc.GetInfoEntry("Title");
  // The document is saved once before LoadAllObjects and once after it, with every stream decoded
  // in between.
  const std::string lazy = doc.WriteToString();
  doc.LoadAllObjects();
  for (const auto& entry : doc.Objects())
    if (entry->Object != nullptr && entry->Object->AsStream() != nullptr) entry->Object->AsStream()->Decoded();
  const std::string full = doc.WriteToString();
  veltrane::pdf::TPDFDocument again;
  // The second save is loaded again, and the result of that load is not checked.
  again.LoadFromMemory(full);
  return 0;
}
