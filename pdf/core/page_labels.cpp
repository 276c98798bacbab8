#include "pdf/core/page_labels.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/core/document.h"

namespace veltrane::pdf {
namespace {

// Bounds recursion through /Kids together with the seen set, which stops cycles.
constexpr int kMaxTreeDepth = 32;

// Returns the style letter, or 0 for a missing or unknown /S, which PageLabelText formats as the
// prefix alone.
char StyleOf(TPDFDictionary* label) {
  TPDFObject* value = label->GetValue("S", true);
  TPDFName* name = value ? value->AsName() : nullptr;
  if (name == nullptr || name->Value.size() != 1) return 0;
  const char s = name->Value[0];
  return std::string_view("DRrAa").find(s) != std::string_view::npos ? s : 0;
}

void Collect(TPDFDictionary* node, int depth, std::unordered_set<TPDFDictionary*>& seen,
             std::vector<PageLabelRange>& out) {
  if (node == nullptr || depth > kMaxTreeDepth || !seen.insert(node).second) return;
  if (TPDFArray* nums = node->GetArray("Nums")) {
    // Entries are read in key-value pairs; an odd last element is ignored.
    for (int i = 0; i + 1 < nums->Count(); i += 2) {
      TPDFObject* key = nums->GetResolved(i);
      TPDFObject* value = nums->GetResolved(i + 1);
      TPDFNumeric* index = key ? key->AsNumeric() : nullptr;
      TPDFDictionary* label = value ? value->AsDictionary() : nullptr;
      if (index == nullptr || label == nullptr || index->Value < 0) continue;
      PageLabelRange range;
      range.firstPage = int(index->Value);
      range.style = StyleOf(label);
      if (TPDFObject* p = label->GetValue("P", true); p && p->AsString()) range.prefix = p->AsString()->Value;
      // An /St below 1 is raised to 1.
      range.start = std::max(1, int(label->GetInteger("St", 1)));
      out.push_back(std::move(range));
    }
  }
  if (TPDFArray* kids = node->GetArray("Kids")) {
    for (int i = 0; i < kids->Count(); ++i) {
      TPDFObject* kid = kids->GetResolved(i);
      Collect(kid ? kid->AsDictionary() : nullptr, depth + 1, seen, out);
    }
  }
}

// Greedy subtraction over the table; for example, 1994 gives "mcmxciv". Zero or below gives an
// empty string.
std::string Roman(int n, bool upper) {
  static const struct {
    int value;
    const char* text;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& d : kDigits) {
    for (; n >= d.value; n -= d.value) out += d.text;
  }
  if (upper) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return char(c - 'a' + 'A'); });
  return out;
}

// A..Z, then AA..ZZ, AAA..: the letter repeated (n - 1) / 26 + 1 times.
std::string Letters(int n, bool upper) {
  // For example, 28 gives (27 % 26) = 1, the second letter, repeated 27 / 26 + 1 = 2 times: "bb".
  const char letter = char((upper ? 'A' : 'a') + (n - 1) % 26);
  return std::string(std::size_t((n - 1) / 26 + 1), letter);
}

}  // namespace

std::vector<PageLabelRange> ReadPageLabels(TPDFDocument& doc) {
  std::vector<PageLabelRange> out;
  TPDFDictionary* catalog = doc.Catalog();
  TPDFObject* value = catalog ? catalog->GetValue("PageLabels", true) : nullptr;
  std::unordered_set<TPDFDictionary*> seen;
  Collect(value ? value->AsDictionary() : nullptr, 0, seen, out);
  // PageLabelText's binary search needs ranges sorted by first page; the stable sort keeps file
  // order among equal keys.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.firstPage < b.firstPage; });
  return out;
}

void WritePageLabels(TPDFDocument& doc, const std::vector<PageLabelRange>& ranges) {
  TPDFDictionary* catalog = doc.Catalog();
  if (catalog == nullptr) return;
  catalog->Delete("PageLabels");
  if (!ranges.empty()) catalog->SetValue("PageLabels", doc.NewReference(PageLabelTree(doc.Pool(), ranges)));
}

// Writes a single node with one flat /Nums array in the given order; a style of 0, an empty prefix
// and a start of 1 are left out.
TPDFDictionary* PageLabelTree(TPDFStructure& pool, const std::vector<PageLabelRange>& ranges) {
  TPDFArray* nums = pool.NewArray();
  for (const PageLabelRange& range : ranges) {
    TPDFDictionary* label = pool.NewDictionary();
    if (range.style != 0) label->SetValue("S", pool.NewName(std::string(1, range.style)));
    if (!range.prefix.empty()) label->SetValue("P", pool.NewString(range.prefix));
    if (range.start != 1) label->SetValue("St", pool.NewNumeric(range.start));
    nums->Add(pool.NewNumeric(range.firstPage));
    nums->Add(label);
  }
  TPDFDictionary* tree = pool.NewDictionary();
  tree->SetValue("Nums", nums);
  return tree;
}

// upper_bound finds the first range starting after page; the one before it applies. With ranges
// {0,'r'} and {4,'D',start 1}, page 2 gives "iii" and page 5 gives "2". With no range, page + 1 in
// decimal is returned.
std::string PageLabelText(const std::vector<PageLabelRange>& ranges, int page) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), page,
                                [](int p, const PageLabelRange& r) { return p < r.firstPage; });
  if (after == ranges.begin()) return std::to_string(page + 1);
  const PageLabelRange& range = *(after - 1);
  const int n = range.start + (page - range.firstPage);
  std::string number;
  switch (range.style) {
    case 'D': number = std::to_string(n); break;
    case 'R': number = Roman(n, true); break;
    case 'r': number = Roman(n, false); break;
    case 'A': number = Letters(n, true); break;
    case 'a': number = Letters(n, false); break;
    default: break;
  }
  // A prefix in UTF-16 (after its byte order mark) takes the number in UTF-16 as well.
  if (range.prefix.size() >= 2 && range.prefix[0] == '\xFE' && range.prefix[1] == '\xFF') {
    std::string out = range.prefix;
    for (char c : number) {
      out += '\0';
      out += c;
    }
    return out;
  }
  return range.prefix + number;
}

std::vector<PageLabelRange> JoinPageLabels(const std::vector<PageLabelRange>& first, int firstPages,
                                           const std::vector<PageLabelRange>& second) {
  if (first.empty() && second.empty()) return {};
  std::vector<PageLabelRange> out = first;
  // A default range at index 0 makes the first part cover its page 0; the erase below starts after
  // it so that it stays.
  if (out.empty() || out.front().firstPage != 0) out.insert(out.begin(), PageLabelRange{});
  // Ranges of the first part that start past its end would swallow the second part's pages.
  out.erase(std::remove_if(out.begin() + 1, out.end(), [&](const auto& r) { return r.firstPage >= firstPages; }),
            out.end());
  // When the second part has no range at its page 0, its pages restart at decimal 1 instead of
  // continuing the first part's last range.
  if (second.empty() || second.front().firstPage != 0) out.push_back(PageLabelRange{firstPages, 'D', "", 1});
  for (PageLabelRange range : second) {
    range.firstPage += firstPages;
    out.push_back(std::move(range));
  }
  return out;
}

void MergedPageLabels::Append(std::vector<PageLabelRange> part, int pages) {
  if (pages <= 0) return;  // nothing to label, and its ranges would share a page with the next
  // When no appended part had labels, Result returns nothing, so unlabelled documents gain no
  // label tree.
  labelled_ = labelled_ || !part.empty();
  if (pages_ == 0) {
    joined_ = std::move(part);
    if (joined_.empty() || joined_.front().firstPage != 0) joined_.insert(joined_.begin(), PageLabelRange{});
  } else {
    joined_ = JoinPageLabels(joined_, pages_, part);
  }
  pages_ += pages;
}

std::vector<PageLabelRange> MergedPageLabels::Result() const {
  if (!labelled_) return {};
  std::vector<PageLabelRange> out = joined_;
  // Ranges starting at or past the total page count are dropped; the leading range always stays.
  out.erase(std::remove_if(out.begin() + 1, out.end(), [&](const auto& r) { return r.firstPage >= pages_; }), out.end());
  return out;
}

}  // namespace veltrane::pdf
