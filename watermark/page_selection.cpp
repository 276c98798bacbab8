/*
 * Turns page-range text into page numbers and decides which pages a watermark is drawn on.
 * ParsePageRange gives distinct pages within the document, and SelectPages intersects the
 * watermark's own range with the global one, then applies the odd and even limits. ParseKeptPages
 * reads a PDF-page watermark's range over its own file. It keeps repeats and stops at the first
 * page past the count, so the caller can refuse the list.
 */
#include "watermark/page_selection.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veltrane::watermark {

std::vector<int> ParsePageRange(std::string_view text, int pageCount) {
  std::string kept;
  // Spaces and letters are dropped before parsing: "1 - 3" reads as "1-3", and "p5" as "5".
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == ',' || c == '-') kept += c;
  std::vector<int> pages;
  // Index 0 is unused. A page count of 0 or less leaves a single slot, and add then rejects every
  // page.
  std::vector<bool> taken(static_cast<size_t>(pageCount > 0 ? pageCount : 0) + 1, false);
  const auto add = [&](long long p) {
    if (p < 1 || p > pageCount || taken[static_cast<size_t>(p)]) return;
    taken[static_cast<size_t>(p)] = true;
    pages.push_back(static_cast<int>(p));
  };
  const auto last_added = [&] { return pages.empty() ? 0LL : static_cast<long long>(pages.back()); };
  size_t i = 0;
  // Reads one number at i: "-digits" counts from the end; nullopt-like -1 when absent or lost.
  const auto read_number = [&](bool& present) -> long long {
    present = false;
    bool negative = false;
    if (i < kept.size() && kept[i] == '-') {
      negative = true;
      ++i;
    }
    long long n = 0;
    bool digits = false;
    while (i < kept.size() && kept[i] >= '0' && kept[i] <= '9') {
      // Digits after n passes 100000000 are read but ignored, so n stays below about 10^9 and
      // cannot overflow.
      if (n < 100000000) n = n * 10 + (kept[i] - '0');
      digits = true;
      ++i;
    }
    if (!digits) return 0;
    present = true;
    if (!negative) return n;
    // With 10 pages, "-1" is page 10 and "-3" is page 8. "-11" gives 0 and counts as absent, which
    // ends the item.
    const long long from_end = static_cast<long long>(pageCount) + 1 - n;
    if (from_end < 1) present = false;  // reaches before the first page
    return from_end;
  };
  while (i < kept.size()) {
    if (kept[i] == ',') {
      ++i;
      continue;
    }
    bool present = false;
    const long long first = read_number(present);
    // A first number outside the document is not added, but a range after it still runs.
    if (present) add(first);
    if (present && i < kept.size() && kept[i] == '-') {
      ++i;  // a range: its end is the next token
      bool end_present = false;
      const long long end = read_number(end_present);
      if (end_present)
        for (long long p = last_added() + 1; p <= end && p <= pageCount; ++p) add(p);
    }
    // Anything else up to the next comma is not part of an item.
    while (i < kept.size() && kept[i] != ',') ++i;
  }
  return pages;
}

std::vector<int> ParseKeptPages(std::string_view text, int pageCount) {
  std::vector<int> pages;
  // A page above the count is stored as pageCount + 1: with 3 pages, 1000 becomes 4 and ends the
  // list.
  const long long limit = static_cast<long long>(pageCount > 0 ? pageCount : 0) + 1;
  std::string_view trimmed = text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
  std::string upper(trimmed);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the whole trimmed text counts: " all " matches, but "all,2" does not, and its letters are
  // then dropped, leaving ",2".
  if (upper == "ALL") {
    for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
    return pages;
  }
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == ',' || c == '-') kept += c;
  bool beyond = false;  // a page above the count was added: the list ends there
  const auto add = [&](long long p) {
    if (beyond || p < 1) return;
    pages.push_back(static_cast<int>(std::min(p, limit)));
    beyond = p >= limit;
  };
  const auto add_range = [&](long long from, long long to) {
    for (long long p = from; p <= to && !beyond; ++p) add(p);
  };
  size_t i = 0;
  const auto read_number = [&](bool& present) {
    long long n = 0;
    present = false;
    while (i < kept.size() && kept[i] >= '0' && kept[i] <= '9') {
      if (n < 100000000) n = n * 10 + (kept[i] - '0');
      present = true;
      ++i;
    }
    return n;
  };
  while (i < kept.size() && !beyond) {
    if (kept[i] == ',') {
      ++i;
      continue;
    }
    bool present = false;
    // With 5 pages, "-2" gives {1,2}.
    if (kept[i] == '-') {  // a range from page 1
      ++i;
      const long long end = read_number(present);
      if (present) add_range(1, end);
    } else {
      // An item with no digits reads as 0, which add ignores.
      add(read_number(present));
      if (i < kept.size() && kept[i] == '-') {
        ++i;
        const long long end = read_number(present);
        // The range continues from the last page in the list, repeats included: "3,1-2" gives
        // {3,1,2}, and "0-2" starts at 1 because 0 was never added.
        if (present) add_range((pages.empty() ? 0LL : pages.back()) + 1, end);
      }
    }
    while (i < kept.size() && kept[i] != ',') ++i;
  }
  return pages;
}

std::vector<bool> SelectPages(const PageFilter& own, const GlobalPageSelection& global, int pageCount) {
  // A negative page count gives n = 0: a single false entry, so nothing is selected.
  const size_t n = static_cast<size_t>(pageCount > 0 ? pageCount : 0);
  // Every page starts selected, and each active filter can only take pages away.
  std::vector<bool> selected(n + 1, true);
  selected[0] = false;
  const auto narrow_to = [&](std::string_view range) {
    std::vector<bool> in(n + 1, false);
    for (int p : ParsePageRange(range, pageCount)) in[static_cast<size_t>(p)] = true;
    // A page stays only if it is in each range that is switched on.
    for (size_t p = 1; p <= n; ++p) selected[p] = selected[p] && in[p];
  };
  if (global.PageNo) narrow_to(global.PageRange);
  if (own.useRange) narrow_to(own.range);
  // When both odd-only and even-only are set, every page is removed.
  const bool odd_only = own.onlyOdd || global.PageOdd;
  const bool even_only = own.onlyEven || global.PageEven;
  for (size_t p = 1; p <= n; ++p) {
    if (odd_only && p % 2 == 0) selected[p] = false;
    if (even_only && p % 2 == 1) selected[p] = false;
  }
  return selected;
}

}  // namespace veltrane::watermark
