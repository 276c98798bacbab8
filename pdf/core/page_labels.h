#pragma once
// Page labels: the catalog's /PageLabels number tree, read into ranges, written from them, and
// the label each page shows ("iv", "A-3").
//
//   std::vector<PageLabelRange> ranges = {{0, 'r', "", 1}, {4, 'D', "", 1}};   // i..iv, 1, 2...
//   WritePageLabels(doc, ranges);
//   PageLabelText(ReadPageLabels(doc), 5)  ->  "2"

#include <string>
#include <vector>

namespace veltrane::pdf {

class TPDFDocument;
class TPDFDictionary;
class TPDFStructure;

// From `firstPage` (0-based) to the next range's first page. Style: 'D' decimal, 'R' upper
// roman, 'r' lower roman, 'A' upper letters (A..Z, AA..ZZ, ...), 'a' lower letters, 0 prefix
// only.
struct PageLabelRange {
  int firstPage = 0;
  char style = 'D';
  std::string prefix;  // bytes of a PDF text string
  int start = 1;       // number of the range's first page

  bool operator==(const PageLabelRange&) const = default;
};

// The ranges of /PageLabels, sorted by first page; empty when there are none. Entries that are
// not a page index with a label dictionary are skipped; /Kids are followed to a bounded depth.
std::vector<PageLabelRange> ReadPageLabels(TPDFDocument& doc);
// Sets /PageLabels to one flat number tree of these ranges; an empty list removes it. Ranges
// must be sorted by first page, the first one starting at page 0.
void WritePageLabels(TPDFDocument& doc, const std::vector<PageLabelRange>& ranges);
// The flat number tree of these ranges, made in `pool`, for a catalog's /PageLabels.
TPDFDictionary* PageLabelTree(TPDFStructure& pool, const std::vector<PageLabelRange>& ranges);
// The label of a 0-based page as a PDF text string: prefix + number in the range's style;
// before the first range the page number itself.
std::string PageLabelText(const std::vector<PageLabelRange>& ranges, int page);

// The ranges of a document made of `first` (with `firstPages` pages) followed by `second`:
// each part keeps its labels; a part without labels shows its own page numbers 1, 2, ...
std::vector<PageLabelRange> JoinPageLabels(const std::vector<PageLabelRange>& first, int firstPages,
                                           const std::vector<PageLabelRange>& second);

// The labels of a merged document, built part by part in page order. Each part keeps its
// labels; a part without labels shows its own page numbers 1, 2, ... as it would alone.
// Empty when no part has labels, so that a merge of unlabelled files stays unlabelled.
class MergedPageLabels {
 public:
  void Append(std::vector<PageLabelRange> part, int pages);
  std::vector<PageLabelRange> Result() const;

 private:
  std::vector<PageLabelRange> joined_;
  int pages_ = 0;
  bool labelled_ = false;
};

}  // namespace veltrane::pdf
