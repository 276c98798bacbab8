/*
 * Collects headings as flat outline items and turns them into nested engine bookmarks: Add only
 * records, RemoveAllOutlines clears the document's existing top level, and Build creates the
 * bookmarks in the order added, nesting them by level.
 */
#include "postprocess/outline_tree.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/content/engine.h"

namespace veltrane::postprocess {

int TPDFOutlineTree::Add(int level, const std::string& title, int page, int zoom, double top,
                         int pageOffset) {
  items_.push_back(TPDFOutline{level, title, page + pageOffset, top, zoom});
  return static_cast<int>(items_.size()) - 1;
}

void TPDFOutlineTree::RemoveAllOutlines(pdf::TPDFEngine& engine, int documentId) {
  engine.SelectDocument(documentId);
  std::vector<int> ids;
  std::unordered_set<int> seen;
  // Ids are gathered before any removal, so the walk never asks for the next of a removed
  // bookmark; an id of 0 or one seen before ends it.
  for (int id = engine.GetFirstOutline(); id != 0 && seen.insert(id).second;
       id = engine.GetNextOutline(id))
    ids.push_back(id);
  for (int id : ids) engine.RemoveOutline(id);
}

void TPDFOutlineTree::Build(pdf::TPDFEngine& engine, int documentId) {
  // parents[level] is the item a heading of that level hangs under (0: top level). Entries are
  // never cleared, so a deeper heading after a shallower one keeps its older parent.
  std::vector<int> parents(kMaxLevel + 2, 0);
  engine.SelectDocument(documentId);
  const int pageCount = engine.PageCount();
  for (TPDFOutline& item : items_) {
    // A document with no pages still clamps to 1; items with an unusable level are clamped too,
    // then skipped.
    item.Page = std::clamp(item.Page, 1, std::max(pageCount, 1));
    if (item.Level < 0 || item.Level > kMaxLevel) continue;
    const int id = engine.NewStaticOutlineUtf8(parents[static_cast<size_t>(item.Level)], item.Title);
    // A level-1 item given id 7 sets parents[2] = 7, so the next level-2 item hangs under it.
    parents[static_cast<size_t>(item.Level) + 1] = id;
    if (item.Zoom == 0) engine.SetOutlineDestination(id, item.Page, item.Top);
    else engine.SetOutlineDestinationZoom(id, item.Page, item.Top, item.Zoom);
  }
}

void ReplaceBookmarksWithHeadings(pdf::TPDFEngine& engine,
                                  const std::vector<HeadingRecord>& headings) {
  TPDFOutlineTree tree;
  const int document = engine.SelectedDocument();
  tree.RemoveAllOutlines(engine, document);
  for (const HeadingRecord& h : headings)
    tree.Add(h.Level, h.Text, h.Page, 0, engine.PageHeight(), 1);
  tree.Build(engine, document);
}

}  // namespace veltrane::postprocess
