// TPDFPageTree: page-level access to a document's /Pages tree. Pages are found through a page
// table filled by one depth-first walk; a /Kids cycle or a /Parent loop is cut, never followed.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/core/object.h"

namespace veltrane::pdf {

class TPDFDocument;

class TPDFPageTree {
 public:
  // Box numbers of PageBox and HasPageBox.
  enum Box { MediaBox = 1, CropBox = 2, BleedBox = 3, TrimBox = 4, ArtBox = 5 };

  TPDFPageTree(TPDFDocument& document, TPDFDictionary* root);

  TPDFDictionary* Root() const { return root_; }
  // The root's /Count, 0 when absent or negative.
  int PageCount();
  // Page n (1-based), nullptr outside 1..PageCount.
  TPDFDictionary* FindPage(int n);
  // The /Pages node holding page n in its /Kids, nullptr when unknown.
  TPDFDictionary* ParentOf(int n);
  // Walks the whole tree once and fills the page table.
  void IndexPages();
  void ClearTable();

  bool SelectPage(int n);
  int SelectedIndex() const { return selectedIndex_; }
  TPDFDictionary* SelectedPage() const { return selected_; }

  double PageWidth();
  double PageHeight();
  void SetPageWidth(double width);
  void SetPageHeight(double height);
  int PageRotation();
  double PageBox(int box, int part);
  // 1 the page has the box itself, 2 it inherits it, 0 neither.
  int HasPageBox(int box);
  void InsertPages(int index, int count, double width, double height);
  void MaterialiseInherited();
  // The selected page's resources (its own, else its parent's, else a new one set on the page).
  TPDFDictionary* PageResources();
  void AddPageXObject(std::string_view name, TPDFIndRef* reference);

  // How many pages of the tree draw `stream` through their /Contents (counted once, on first
  // use). A stream that another page draws is never emptied or rewritten in place.
  int ContentUsers(const TPDFObject* stream);
  // `page` leaves the tree (deleted or captured): its streams lose it as a user.
  void DropContentUsers(TPDFDictionary* page);
  // A page's /Contents gained (delta 1) or lost (delta -1) `stream` after the count was taken.
  void CountContentUser(const TPDFObject* stream, int delta);
  // The streams of a page's /Contents in drawing order, references resolved.
  static std::vector<TPDFStream*> ContentStreams(TPDFDictionary* page);

  // Inherited value of `key` on a page, following /Parent (references resolved).
  TPDFObject* InheritedValue(TPDFDictionary* page, std::string_view key, bool* own = nullptr);

  static const char* BoxName(int box);
  // Longest /Parent chain or /Kids nesting that is followed.
  static constexpr int kMaxDepth = 256;

 private:
  struct Slot {
    TPDFDictionary* page = nullptr;
    TPDFDictionary* parent = nullptr;
    std::int32_t refNumber = 0;
    std::int32_t refGeneration = 0;
  };
  void EnsureSize();
  void MediaSize(double& width, double& height);

  TPDFDocument& document_;
  TPDFDictionary* root_;
  std::vector<Slot> table_;
  bool indexed_ = false;
  int selectedIndex_ = 0;
  TPDFDictionary* selected_ = nullptr;
  bool sizeCached_ = false;
  double cachedWidth_ = 0, cachedHeight_ = 0;
  double defaultWidth_ = 612, defaultHeight_ = 792;
  // Pages drawing each content stream; streams added after the count are counted as they come.
  std::unordered_map<const TPDFObject*, int> contentUsers_;
  bool contentUsersCounted_ = false;
};

}  // namespace veltrane::pdf
