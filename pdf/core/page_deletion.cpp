/*
 * Removes pages from the page tree. DeletePages lists every page with the /Kids reference and the
 * chain of parents that reach it. It gathers what kept pages use, overwrites stream data that only
 * deleted pages use and empties deleted content. It then takes each reference out of its parent's
 * /Kids and lowers /Count on each ancestor. RemoveSelectedPage unlinks one selected page and
 * lowers the counts above it. Both clear the tree's page table so that later lookups see the
 * edited tree.
 */
#include "pdf/core/page_deletion.h"

#include <unordered_set>
#include <vector>

#include "pdf/core/document.h"

namespace veltrane::pdf {
namespace {

// The data of a resource stream that no kept page uses any more.
constexpr const char* kShrunkData = "123";

// "Font" must stay first: ForEachResource tells fonts apart by comparing the category pointer with
// element 0.
const char* const kResourceCategories[] = {"Font", "XObject", "Properties", "ExtGState", "Shading", "ColorSpace"};

struct PageEntry {
  TPDFDictionary* page;
  TPDFIndRef* reference;                 // the /Kids item pointing at the page
  std::vector<TPDFDictionary*> parents;  // nearest first, up to the root
};

TPDFObject* Resolved(TPDFObject* value) {
  if (value && value->AsIndRef()) return value->AsIndRef()->Resolve();
  return value;
}

// Every page in tree order, with the reference and the path that lead to it.
std::vector<PageEntry> ListPages(TPDFDictionary* root) {
  // Depth-first walk with an explicit stack whose frames remember the next kid to visit. A node
  // reached a second time, a /Kids item that is not a reference, and any node that is neither a
  // page nor a /Pages node are skipped. Nodes deeper than kMaxDepth are not entered.
  std::vector<PageEntry> pages;
  std::unordered_set<const TPDFDictionary*> seen{root};
  struct Frame {
    TPDFDictionary* node;
    TPDFArray* kids;
    int next;
  };
  std::vector<Frame> stack;
  if (TPDFArray* kids = root->GetArray("Kids")) stack.push_back({root, kids, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.kids->Count()) {
      stack.pop_back();
      continue;
    }
    TPDFObject* item = frame.kids->Get(frame.next++);
    TPDFIndRef* ref = item ? item->AsIndRef() : nullptr;
    TPDFObject* target = ref ? ref->Resolve() : nullptr;
    TPDFDictionary* node = target ? target->AsDictionary() : nullptr;
    if (!node || !seen.insert(node).second) continue;
    const std::string type = node->TypeName();
    TPDFArray* kids = node->GetArray("Kids");
    // An untyped node with kids is a /Pages node, as the page tree counts it.
    if (type == "Pages" || (type.empty() && kids)) {
      if (kids && stack.size() < TPDFPageTree::kMaxDepth) stack.push_back({node, kids, 0});
    } else if (type == "Page") {
      PageEntry entry{node, ref, {}};
      // The stack, read from the top, gives the parents nearest first; the front is the node whose
      // /Kids holds the reference.
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) entry.parents.push_back(it->node);
      pages.push_back(std::move(entry));
    }
  }
  return pages;
}

// Keep must run for every kept page before MarkUnused, because marking consults kept_;
// ShrinkMarked comes last.
class ResourceSets {
 public:
  explicit ResourceSets(TPDFPageTree& tree) : tree_(tree) {}

  // Gathers what a kept page uses, following the resources of its forms so
  // that an image drawn through a kept form is never shrunk.
  void Keep(TPDFDictionary* resources) {
    // visited_ makes a resource dictionary shared by several pages or forms, or reached through a
    // cycle of forms, be walked once.
    if (!resources || !visited_.insert(resources).second) return;
    ForEachResource(resources, [&](TPDFObject* object, bool font) {
      kept_.insert(object);
      if (font) KeepFontParts(object);
      if (TPDFStream* stream = object->AsStream()) {
        if (auto* nested = stream->Dict()->GetDictionary("Resources")) Keep(nested);
      }
    });
  }

  // Marks what a deleted page uses and no kept page does.
  void MarkUnused(TPDFDictionary* resources) {
    // Nested form resources are not followed here. A font's descriptor and font files go into
    // kept_, so they are never shrunk even when the font itself is marked.
    ForEachResource(resources, [&](TPDFObject* object, bool font) {
      if (kept_.count(object)) return;
      if (font) KeepFontParts(object);
      marked_.push_back(object);
    });
  }

  void ShrinkMarked() {
    for (TPDFObject* object : marked_) {
      TPDFStream* stream = object->AsStream();
      // kept_ is checked again because KeepFontParts may have added a stream after it was marked,
      // for example a font file also listed under /XObject.
      if (stream && !kept_.count(object)) stream->SetContent(kShrunkData, false);
    }
  }

  TPDFDictionary* ResourcesOf(TPDFDictionary* page) {
    // Resources may be inherited from an ancestor node, so a page without its own entry still
    // yields a dictionary.
    TPDFObject* value = tree_.InheritedValue(page, "Resources");
    return value ? value->AsDictionary() : nullptr;
  }

 private:
  template <class Visit>
  void ForEachResource(TPDFDictionary* resources, Visit visit) {
    if (!resources) return;
    for (const char* category : kResourceCategories) {
      TPDFDictionary* entries = resources->GetDictionary(category);
      if (!entries) continue;
      for (int i = 0; i < entries->EntryCount(); ++i) {
        if (TPDFObject* object = Resolved(entries->EntryAt(i).second)) {
          visit(object, category == kResourceCategories[0]);
        }
      }
    }
  }

  void KeepFontParts(TPDFObject* font) {
    TPDFDictionary* dict = font->AsDictionary();
    TPDFDictionary* descriptor = dict ? dict->GetDictionary("FontDescriptor") : nullptr;
    if (!descriptor) return;
    kept_.insert(descriptor);
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
      if (TPDFObject* file = descriptor->GetValue(key, true)) kept_.insert(file);
    }
  }

  TPDFPageTree& tree_;
  std::unordered_set<const TPDFObject*> kept_;
  std::unordered_set<const TPDFDictionary*> visited_;
  std::vector<TPDFObject*> marked_;
};

// A deleted page's content is dropped unless a kept page draws the same stream.
void EmptyFirstContentStream(TPDFPageTree& tree, TPDFDictionary* page) {
  // Only the first stream of a /Contents array is emptied. ContentUsers is 0 only after
  // DropContentUsers has run for the page and no remaining page draws it.
  TPDFObject* contents = page->GetValue("Contents", true);
  if (contents && contents->AsArray() && contents->AsArray()->Count() > 0) {
    contents = contents->AsArray()->GetResolved(0);
  }
  if (contents && contents->AsStream() && tree.ContentUsers(contents) == 0) contents->AsStream()->SetContent("", false);
}

// For example, /Count 5 becomes 4. A count held in a non-numeric value, such as a reference, is
// replaced by a new number, leaving the referenced object as it was.
void LowerCount(TPDFDictionary* node, bool only_positive) {
  double count = 0;
  if (!node->GetNumber("Count", count) || (only_positive && count <= 0)) return;
  TPDFObject* value = node->GetValue("Count");
  if (value->AsNumeric()) {
    value->AsNumeric()->Value = count - 1;
  } else {
    node->SetValue("Count", node->Pool()->NewNumeric(count - 1));
  }
}

}  // namespace

// For example, with 10 pages, first 8 and count 5 are clamped to 3 pages; first 1 and count 10
// become 9.
int DeletePages(TPDFDocument& doc, int first, int count, const CombinePageLayers& combine) {
  TPDFPageTree& tree = doc.PageTree();
  const int pages = tree.PageCount();
  if (count <= 0 || first < 1 || first > pages || !tree.Root()) return 0;
  if (first + count - 1 > pages) count = pages - first + 1;
  if (count == pages) --count;  // a document keeps at least one page
  if (count <= 0) return 0;

  std::vector<PageEntry> listed = ListPages(tree.Root());
  // Capped by the pages ListPages actually found, which may be fewer than PageCount reports.
  const int last = std::min<int>(first + count - 1, static_cast<int>(listed.size()));
  ResourceSets resources(tree);
  for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
    if (i + 1 < first || i + 1 > last) resources.Keep(resources.ResourcesOf(listed[i].page));
  }
  for (int i = first; i <= last; ++i) resources.MarkUnused(resources.ResourcesOf(listed[i - 1].page));
  resources.ShrinkMarked();

  // Users of every deleted page are dropped before any content is emptied, so a stream shared only
  // among deleted pages reaches 0 users.
  for (int i = first; i <= last; ++i) tree.DropContentUsers(listed[i - 1].page);
  for (int i = first; i <= last; ++i) {
    if (combine) combine(i);
    EmptyFirstContentStream(tree, listed[i - 1].page);
  }
  for (int i = first; i <= last; ++i) {
    const PageEntry& entry = listed[i - 1];
    if (entry.parents.empty()) continue;
    TPDFArray* kids = entry.parents.front()->GetArray("Kids");
    // When the reference is not found in /Kids, the counts are left alone.
    if (!kids || !kids->RemoveObject(entry.reference)) continue;
    for (TPDFDictionary* node : entry.parents) LowerCount(node, true);
  }
  tree.ClearTable();
  const int now = tree.PageCount();
  tree.SelectPage(1);
  // For example, 10 pages less 3 must leave 7; any other result returns 0.
  return now == pages - count ? now : 0;
}

// The selection must still be the page FindPage gives for its index. Only the first /Kids entry
// resolving to the page is removed, and counts are lowered even when zero or negative.
bool RemoveSelectedPage(TPDFDocument& doc) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* page = tree.SelectedPage();
  const int index = tree.SelectedIndex();
  if (!page || tree.FindPage(index) != page) return false;
  TPDFDictionary* parent = tree.ParentOf(index);
  TPDFArray* kids = parent ? parent->GetArray("Kids") : nullptr;
  if (!kids) return false;
  bool removed = false;
  for (int i = 0; i < kids->Count(); ++i) {
    if (kids->GetResolved(i) == page) {
      kids->Delete(i);
      removed = true;
      break;
    }
  }
  if (!removed) return false;
  std::unordered_set<const TPDFDictionary*> seen;
  for (TPDFDictionary* node = parent; node && seen.insert(node).second && seen.size() <= TPDFPageTree::kMaxDepth;
       node = node->GetDictionary("Parent")) {
    LowerCount(node, false);
  }
  tree.ClearTable();
  return true;
}

}  // namespace veltrane::pdf
