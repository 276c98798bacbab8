#pragma once
// Bookmarks built from a document's headings, nested by level:
//   TPDFOutlineTree tree;
//   tree.Add(1, "Intro", 0, 0, engine.PageHeight(), 1);   // 0-based page 0 -> page 1
//   tree.Add(2, "Scope", 1, 0, engine.PageHeight(), 1);   // child of "Intro"
//   tree.RemoveAllOutlines(engine, doc);
//   tree.Build(engine, doc);

#include <string>
#include <vector>

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::postprocess {

struct TPDFOutline {
  int Level = 1;  // 1 is the top level
  std::string Title;  // UTF-8, as the word processor reports headings
  int Page = 1;   // 1-based
  double Top = 0;  // engine units and origin
  int Zoom = 0;   // 0 plain destination, else an engine zoom
};

class TPDFOutlineTree {
 public:
  // Levels 0..kMaxLevel have a parent slot.
  static constexpr int kMaxLevel = 1023;

  int Add(int level, const std::string& title, int page, int zoom, double top, int pageOffset);
  void Clear() { items_.clear(); }
  const std::vector<TPDFOutline>& Items() const { return items_; }

  // Removes the document's top-level bookmarks (with them, everything below). A damaged
  // /Next chain that loops is walked once.
  void RemoveAllOutlines(pdf::TPDFEngine& engine, int documentId);
  // Creates the bookmarks; pages are clamped to the document, engine refusals are ignored.
  void Build(pdf::TPDFEngine& engine, int documentId);

 private:
  std::vector<TPDFOutline> items_;
};

// One heading collected by the word processor: level (1 top), text (UTF-8), 0-based page.
struct HeadingRecord {
  int Level = 1;
  std::string Text;
  int Page = 0;
};

// The bookmark step of post-processing: the selected document's top-level bookmarks are
// replaced by the tree built from the headings, each pointing at the top of its page.
void ReplaceBookmarksWithHeadings(pdf::TPDFEngine& engine,
                                  const std::vector<HeadingRecord>& headings);

}  // namespace veltrane::postprocess
