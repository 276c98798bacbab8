// Past loading: what the output settings do to a PDF (page numbers, two pages per sheet, a merge
// with a small document) and saving, over arbitrary bytes. The saved file must load again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "pdf/content/engine.h"
#include "pdf/core/document.h"
#include "pdf/core/filters.h"
#include "postprocess/nup.h"
#include "postprocess/page_number.h"

namespace {

constexpr int kMostPages = 40;  // bounds the work one input can ask for

const char kSmallPdf[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>\nendobj\n"
    "4 0 obj\n<< /Length 10 >>\nstream\n0 0 m 9 9 l\nendstream\nendobj\n"
    "trailer\n<< /Root 1 0 R >>\n";  // no table: read by repair

// In memory where there is such a folder: a save syncs the file, which on a disk would make every
// run wait for it.
std::string SavePath() {
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/fuzz_document_operations." + std::to_string(::getpid()) + ".pdf";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrane;
  pdf::SetDecodeLimit(std::size_t{16} << 20);
  pdf::TPDFEngine engine;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (engine.LoadFromStream(in) != 1 || !engine.CannotChangeReason().empty()) return 0;
  if (engine.PageCount() > kMostPages) return 0;
  const int target = engine.SelectedDocument();

  postprocess::TPageNumber numbers;
  numbers.Enabled = true;
  numbers.Stamp(engine);
  postprocess::NupSettings nup;
  nup.pages_per_sheet = 2;
  postprocess::LayoutPages(engine, nup);
  std::istringstream small{std::string(kSmallPdf)};
  if (engine.LoadFromStream(small) == 1) {
    const int added = engine.SelectedDocument();
    engine.SelectDocument(target);
    engine.MergeDocument(added, 0);
  }
  engine.SelectDocument(target);
  if (engine.SaveToFile(SavePath()) != 1) return 0;

  std::ifstream saved(SavePath(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  ::unlink(SavePath().c_str());
  pdf::TPDFDocument again;
  if (!again.LoadFromMemory(bytes)) std::abort();  // what we write must read back
  return 0;
}
