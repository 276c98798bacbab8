/*
 * Streams output bytes to a FILE while counting position_, so WriteObject can record the number,
 * generation and starting offset of each object. WriteTrailer turns those three parallel lists
 * into a classic cross-reference table at the current position, then writes the trailer text and a
 * startxref pointing to that table. Calls go WriteHeader, then WriteObject once per object, then
 * WriteTrailer once. A short fwrite only sets failed_.
 */
#include "pdf/core/smart_pdf_writer.h"

#include <algorithm>
#include <cinttypes>
#include <numeric>

namespace veltrane::pdf {

void TSmartPDFWriter::Put(std::string_view bytes) {
  if (bytes.empty()) return;
  // position_ advances even on a short write, so offsets stay consistent and the failure surfaces
  // only through failed().
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
  position_ += static_cast<int64_t>(bytes.size());
}

void TSmartPDFWriter::WriteHeader() { Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

void TSmartPDFWriter::WriteObject(int number, int generation, std::string_view body) {
  numbers_.push_back(number);
  generations_.push_back(generation);
  positions_.push_back(position_);
  char head[48];
  const int n = std::snprintf(head, sizeof head, "%d %d obj\n", number, generation);
  Put(std::string_view(head, n));
  Put(body);
  // Keeps "endobj" on its own line.
  if (body.empty() || body.back() != '\n') Put("\n");
  Put("endobj\n");
}

void TSmartPDFWriter::WriteTrailer(std::string_view trailer_text) {
  const int64_t xref_at = position_;
  Put(CrossReferenceTable(numbers_, generations_, positions_));
  Put("trailer\n");
  Put(trailer_text);
  if (trailer_text.empty() || trailer_text.back() != '\n') Put("\n");
  Put("startxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
}

std::string CrossReferenceTable(std::vector<int> numbers, const std::vector<int>& generations,
                                const std::vector<int64_t>& positions) {
  // order indexes the inputs and is sorted stably by number only when needed, so the input lists
  // themselves are never reordered.
  std::vector<size_t> order(numbers.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (!std::is_sorted(numbers.begin(), numbers.end())) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
  }
  std::string out = "xref\n";
  out.reserve(out.size() + 20 * (numbers.size() + 1) + 32);
  char line[32];
  size_t i = 0;
  while (i < order.size()) {
    // A run of consecutive numbers; object 0 joins a run that starts at 1.
    size_t end = i + 1;
    while (end < order.size() && numbers[order[end]] == numbers[order[end - 1]] + 1) ++end;
    const int first = numbers[order[i]];
    // A run starting at 1 gets object 0's free head entry prepended, so numbers 1, 2, 3 give the
    // subsection "0 4"; a run starting at 0 is written as given.
    const bool with_zero = first == 1 || first == 0;
    const int run_first = with_zero ? 0 : first;
    const size_t count = end - i + (first == 1 ? 1 : 0);
    out += std::to_string(run_first) + " " + std::to_string(count) + "\n";
    if (first == 1) out += "0000000000 65535 f \n";
    for (size_t k = i; k < end; ++k) {
      const size_t at = order[k];
      // Negative generations are written as 0, and each line is exactly 20 bytes.
      std::snprintf(line, sizeof line, "%010" PRId64 " %05d n \n", positions[at], std::max(0, generations[at]));
      out += line;
    }
    i = end;
  }
  return out;
}

}  // namespace veltrane::pdf
