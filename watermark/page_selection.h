#pragma once
// Which pages a watermark is drawn on.
//
//   ParsePageRange("2,4-6,-1", 10)  ->  {2, 4, 5, 6, 10}
//   ParsePageRange("1--1", 3)       ->  {1, 2, 3}

#include <string_view>
#include <vector>

#include "watermark/apply_context.h"

namespace veltrane::watermark {

// The pages 1..pageCount the range text names, in the order added (no page twice).
// Characters other than digits, "," and "-" are ignored; "-n" at an item's start counts from
// the end; "a-b" adds from (the last page added + 1) up to b.
std::vector<int> ParsePageRange(std::string_view text, int pageCount);

// The pages of a PDF-page watermark's own file that the range text names, in the order added and
// repeats included, so that the caller can refuse a repeat. The same syntax without counting
// from the end: "-" at an item's start begins a range at page 1, and "ALL" (any case, the whole
// text) names every page. Numbers are not limited to the page count, but the list stops at the
// first one above it (included, so the caller sees it): a huge range builds no huge list.
//
//   ParseKeptPages("-2,4", 5)  ->  {1, 2, 4}
//   ParseKeptPages("1-1000000000", 3)  ->  {1, 2, 3, 4}
std::vector<int> ParseKeptPages(std::string_view text, int pageCount);

struct PageFilter {
  bool useRange = false;
  std::string_view range;
  bool onlyOdd = false;
  bool onlyEven = false;
};

// selected[p] for p in 1..pageCount (index 0 unused): the watermark's own filter and the
// global one must both let the page through.
std::vector<bool> SelectPages(const PageFilter& own, const GlobalPageSelection& global, int pageCount);

}  // namespace veltrane::watermark
