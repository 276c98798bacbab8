/*
 * Gives page-level access to a /Pages tree: it finds pages by 1-based number, reads and sets their
 * boxes, rotation and resources, inserts blank pages, and counts which pages draw each content
 * stream. Lookups go through a table of slots (page, parent, reference numbers) sized from the
 * root's /Count. FindPage fills that table lazily: for page 1 it walks down the first kids, and
 * for any other page IndexPages does one depth-first walk. Most page-level getters and setters act
 * on the page chosen by SelectPage and cache its media size until the page or its boxes change.
 * Visited sets and kMaxDepth cut /Kids cycles, /Parent loops and overly deep chains.
 */
#include "pdf/core/page_tree.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "pdf/core/document.h"
#include "pdf/core/rectangle.h"

namespace veltrane::pdf {

namespace {

// A node with no /Type but with a /Kids array is still treated as an intermediate node, so trees
// that omit /Type keep their pages.
bool IsPagesNode(TPDFDictionary* node) {
  const std::string type = node->TypeName();
  if (type == "Pages") return true;
  return type.empty() && node->GetArray("Kids") != nullptr;
}

// The resources of an inserted blank page hold only a /ProcSet array of these five names.
TPDFDictionary* ProcSetResources(TPDFStructure& pool) {
  TPDFDictionary* resources = pool.NewDictionary();
  TPDFArray* procSet = pool.NewArray();
  for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) procSet->Add(pool.NewName(name));
  resources->SetValue("ProcSet", procSet);
  return resources;
}

// New media and crop boxes of width x height from the origin, replacing the page's own.
void SetPageBoxes(TPDFStructure& pool, TPDFDictionary* page, double width, double height) {
  page->Delete("MediaBox");
  page->Delete("CropBox");
  // Both boxes start at the origin: width 595 and height 842 give [0 0 595 842] for each.
  page->SetValue("MediaBox", pool.NewNumberArray({0, 0, width, height}));
  page->SetValue("CropBox", pool.NewNumberArray({0, 0, width, height}));
}

}  // namespace

// A valid /MediaBox on the root replaces the 612 x 792 default that MediaSize uses for pages with
// no media box anywhere up their chain.
TPDFPageTree::TPDFPageTree(TPDFDocument& document, TPDFDictionary* root) : document_(document), root_(root) {
  if (root_ != nullptr) {
    TPDFRectangle box(root_->GetArray("MediaBox"));
    if (box.Valid()) {
      defaultWidth_ = box.Width();
      defaultHeight_ = box.Height();
    }
  }
}

const char* TPDFPageTree::BoxName(int box) {
  switch (box) {
    case MediaBox: return "MediaBox";
    case CropBox: return "CropBox";
    case BleedBox: return "BleedBox";
    case TrimBox: return "TrimBox";
    case ArtBox: return "ArtBox";
    default: return nullptr;
  }
}

int TPDFPageTree::PageCount() {
  if (root_ == nullptr) return 0;
  std::int64_t count = root_->GetInteger("Count", 0);
  if (count < 0) count = 0;
  // The clamp keeps a damaged /Count from making EnsureSize allocate a huge table; a /Count of -3
  // gives 0.
  if (count > 10000000) count = 10000000;
  return static_cast<int>(count);
}

void TPDFPageTree::EnsureSize() {
  const std::size_t count = static_cast<std::size_t>(PageCount());
  if (table_.size() != count) {
    // Slots that are already filled survive the resize, but indexed_ drops so that a later walk
    // fills the rest.
    table_.resize(count);
    indexed_ = false;
  }
}

void TPDFPageTree::ClearTable() {
  table_.clear();
  indexed_ = false;
}

void TPDFPageTree::IndexPages() {
  EnsureSize();
  if (root_ == nullptr) return;
  // Slots are reset first so that pointers from an earlier walk do not outlive the walk; pages
  // then fill slots in walk order.
  for (Slot& slot : table_) slot = Slot{};
  std::unordered_set<const TPDFDictionary*> visited{root_};
  struct Frame {
    TPDFDictionary* node;
    TPDFArray* kids;
    int next;
  };
  // The walk uses an explicit stack of frames rather than recursion, so a deep tree cannot exhaust
  // the call stack.
  std::vector<Frame> stack;
  if (TPDFArray* kids = root_->GetArray("Kids")) stack.push_back({root_, kids, 0});
  std::size_t found = 0;
  // The walk stops once as many pages as /Count have been found, so extra pages are ignored; if
  // there are fewer pages, the trailing slots stay null.
  while (!stack.empty() && found < table_.size()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.kids->Count()) {
      stack.pop_back();
      continue;
    }
    TPDFObject* item = frame.kids->Get(frame.next++);
    TPDFIndRef* ref = item != nullptr ? item->AsIndRef() : nullptr;
    // Direct kids are skipped, because a slot needs reference numbers to locate the page again in
    // its parent's /Kids.
    if (ref == nullptr) continue;
    TPDFObject* target = ref->Resolve();
    TPDFDictionary* node = target != nullptr ? target->AsDictionary() : nullptr;
    // A node met twice is a /Kids cycle (or a shared subtree): walk it once only.
    if (node == nullptr || !visited.insert(node).second) continue;
    if (IsPagesNode(node)) {
      TPDFArray* kids = node->GetArray("Kids");
      // Nodes nested deeper than kMaxDepth are not entered, and their pages stay unfound.
      if (kids != nullptr && stack.size() < static_cast<std::size_t>(kMaxDepth)) stack.push_back({node, kids, 0});
    } else if (node->TypeName() == "Page") {
      // frame.node is the node whose /Kids holds this reference; InsertPages uses it as the page's
      // parent.
      table_[found++] = Slot{node, frame.node, ref->RefNumber, ref->RefGeneration};
    }
  }
  // The table counts as complete even when some slots stayed null, so FindPage returns nullptr for
  // those slots instead of walking again.
  indexed_ = true;
}

TPDFDictionary* TPDFPageTree::FindPage(int n) {
  EnsureSize();
  if (n < 1 || n > static_cast<int>(table_.size())) return nullptr;
  Slot& slot = table_[static_cast<std::size_t>(n - 1)];
  // After a full walk, an empty slot means the page does not exist.
  if (slot.page != nullptr || indexed_) return slot.page;
  // The first page (selected at every load) is found by walking down the first kids only, so
  // that opening a file does not parse every page; any other page fills the whole table in one
  // walk.
  if (n == 1) {
    std::unordered_set<const TPDFDictionary*> visited{root_};
    TPDFDictionary* node = root_;
    for (int depth = 0; node != nullptr && depth < kMaxDepth; ++depth) {
      TPDFArray* kids = node->GetArray("Kids");
      TPDFDictionary* next = nullptr;
      for (int i = 0; kids != nullptr && i < kids->Count() && next == nullptr; ++i) {
        TPDFIndRef* ref = kids->Get(i) != nullptr ? kids->Get(i)->AsIndRef() : nullptr;
        TPDFObject* target = ref != nullptr ? ref->Resolve() : nullptr;
        TPDFDictionary* kid = target != nullptr ? target->AsDictionary() : nullptr;
        // The visited set, seeded with the root, stops a kid that points back up the chain.
        if (kid == nullptr || visited.count(kid) != 0) continue;
        if (kid->TypeName() == "Page") {
          slot = Slot{kid, node, ref->RefNumber, ref->RefGeneration};
          return kid;
        }
        // A /Pages node with a zero count holds no page: skip it, as the count-guided walk does.
        if (IsPagesNode(kid) && kid->GetInteger("Count", 1) > 0) next = kid;
      }
      // If no kid leads further down, or a node repeats, the search falls through to the full
      // walk.
      if (next == nullptr || !visited.insert(next).second) break;
      node = next;
    }
  }
  IndexPages();
  return slot.page;
}

TPDFDictionary* TPDFPageTree::ParentOf(int n) {
  if (FindPage(n) == nullptr) return nullptr;
  // FindPage returning non-null guarantees that slot n-1 is filled, parent included.
  return table_[static_cast<std::size_t>(n - 1)].parent;
}

bool TPDFPageTree::SelectPage(int n) {
  TPDFDictionary* page = FindPage(n);
  if (page == nullptr) return false;
  selectedIndex_ = n;
  selected_ = page;
  // The cached size belonged to the previous page.
  sizeCached_ = false;
  return true;
}

TPDFObject* TPDFPageTree::InheritedValue(TPDFDictionary* page, std::string_view key, bool* own) {
  if (own != nullptr) *own = false;
  TPDFDictionary* node = page;
  // At most kMaxDepth /Parent hops are taken, so a /Parent loop ends with nullptr; *own is true
  // only when the key sits on the page itself.
  for (int hops = 0; node != nullptr && hops < kMaxDepth; ++hops) {
    if (TPDFObject* value = node->GetValue(key, true)) {
      if (own != nullptr) *own = hops == 0;
      return value;
    }
    node = node->GetDictionary("Parent");
  }
  return nullptr;
}

std::vector<TPDFStream*> TPDFPageTree::ContentStreams(TPDFDictionary* page) {
  std::vector<TPDFStream*> streams;
  // A null page or a missing /Contents gives an empty list; array items that are not streams are
  // dropped.
  TPDFObject* contents = page != nullptr ? page->GetValue("Contents", true) : nullptr;
  if (contents == nullptr) return streams;
  if (TPDFArray* array = contents->AsArray()) {
    streams.reserve(static_cast<std::size_t>(array->Count()));
    for (int i = 0; i < array->Count(); ++i) {
      TPDFObject* item = array->GetResolved(i);
      if (TPDFStream* stream = item != nullptr ? item->AsStream() : nullptr) streams.push_back(stream);
    }
  } else if (TPDFStream* stream = contents->AsStream()) {
    streams.push_back(stream);
  }
  return streams;
}

int TPDFPageTree::ContentUsers(const TPDFObject* stream) {
  // The count is taken once, over every slot of a full index, and later changes must come through
  // DropContentUsers and CountContentUser. A stream listed twice in one page's /Contents counts
  // twice.
  if (!contentUsersCounted_) {
    contentUsersCounted_ = true;
    if (!indexed_) IndexPages();
    for (const Slot& slot : table_) {
      for (TPDFStream* used : ContentStreams(slot.page)) ++contentUsers_[used];
    }
  }
  auto found = contentUsers_.find(stream);
  return found != contentUsers_.end() ? found->second : 0;
}

void TPDFPageTree::DropContentUsers(TPDFDictionary* page) {
  for (TPDFStream* stream : ContentStreams(page)) {
    // Calling ContentUsers first ensures the count has been taken before it is lowered; a count
    // already at 0 is left alone.
    if (ContentUsers(stream) > 0) --contentUsers_[stream];
  }
}

void TPDFPageTree::CountContentUser(const TPDFObject* stream, int delta) {
  // Before the first count nothing is recorded, because the lazy count will read the page's
  // /Contents as they stand then.
  if (!contentUsersCounted_) return;  // the first count will see it
  int& users = contentUsers_[stream];
  // The clamp keeps counts non-negative: 0 with a delta of -1 stays 0.
  users = std::max(0, users + delta);
}

void TPDFPageTree::MediaSize(double& width, double& height) {
  if (selected_ == nullptr) {
    width = height = 0;
    return;
  }
  if (sizeCached_) {
    width = cachedWidth_;
    height = cachedHeight_;
    return;
  }
  TPDFObject* box = InheritedValue(selected_, "MediaBox");
  TPDFArray* array = box != nullptr ? box->AsArray() : nullptr;
  if (array == nullptr) {
    width = defaultWidth_;
    height = defaultHeight_;
    // With no media box anywhere up the chain, the default size is written onto the page as its
    // own /MediaBox, so later reads find it.
    selected_->SetValue("MediaBox", document_.Pool().NewNumberArray({0, 0, width, height}));
  } else {
    auto item = [array](int i) {
      TPDFObject* o = array->GetResolved(i);
      return o != nullptr && o->AsNumeric() != nullptr ? o->AsNumeric()->Value : 0.0;
    };
    // Absolute differences accept reversed corners: [612 792 0 0] gives 612 x 792. Entries that
    // are not numbers count as 0.
    width = std::fabs(item(2) - item(0));
    height = std::fabs(item(3) - item(1));
  }
  cachedWidth_ = width;
  cachedHeight_ = height;
  sizeCached_ = true;
}

double TPDFPageTree::PageWidth() {
  double w = 0, h = 0;
  MediaSize(w, h);
  return w;
}

double TPDFPageTree::PageHeight() {
  double w = 0, h = 0;
  MediaSize(w, h);
  return h;
}

void TPDFPageTree::SetPageWidth(double width) {
  if (selected_ == nullptr) return;
  // PageHeight is read before SetPageBoxes replaces the boxes, so the other dimension is kept;
  // both boxes are reset to start at the origin.
  SetPageBoxes(document_.Pool(), selected_, width, PageHeight());
  sizeCached_ = false;
}

void TPDFPageTree::SetPageHeight(double height) {
  if (selected_ == nullptr) return;
  SetPageBoxes(document_.Pool(), selected_, PageWidth(), height);
  sizeCached_ = false;
}

int TPDFPageTree::PageRotation() {
  if (selected_ == nullptr) return 0;
  // Viewers turn a page by the /Rotate it inherits too; so must whatever is placed on it.
  TPDFObject* rotate = InheritedValue(selected_, "Rotate");
  TPDFNumeric* number = rotate != nullptr ? rotate->AsNumeric() : nullptr;
  // The value is rounded and not normalised: 89.6 gives 90 and 450 stays 450.
  return number != nullptr ? static_cast<int>(std::lround(number->Value)) : 0;
}

double TPDFPageTree::PageBox(int box, int part) {
  const char* name = BoxName(box);
  if (name == nullptr || selected_ == nullptr) return 0;
  TPDFObject* value = InheritedValue(selected_, name);
  // A missing bleed, trim or art box falls back to the crop box, then to the media box; a missing
  // crop box falls back to the media box.
  if (value == nullptr && box != MediaBox) {
    if (box != CropBox) value = InheritedValue(selected_, "CropBox");
    if (value == nullptr) value = InheritedValue(selected_, "MediaBox");
  }
  TPDFRectangle rect(value != nullptr ? value->AsArray() : nullptr);
  return rect.Valid() ? rect.Part(part) : 0;
}

int TPDFPageTree::HasPageBox(int box) {
  const char* name = BoxName(box);
  if (name == nullptr || selected_ == nullptr) return 0;
  bool own = false;
  if (InheritedValue(selected_, name, &own) == nullptr) return 0;
  return own ? 1 : 2;
}

TPDFDictionary* TPDFPageTree::PageResources() {
  if (selected_ == nullptr) return nullptr;
  // What is registered goes into the page's own resources: a copy of the inherited ones, at
  // whatever height of the tree they sit, so that the page still finds its own fonts.
  MaterialiseInherited();
  if (TPDFDictionary* own = selected_->GetDictionary("Resources")) return own;
  // Only a page with no resources anywhere up its chain gets an empty dictionary.
  TPDFDictionary* fresh = document_.Pool().NewDictionary();
  selected_->SetValue("Resources", fresh);
  return fresh;
}

void TPDFPageTree::AddPageXObject(std::string_view name, TPDFIndRef* reference) {
  TPDFDictionary* resources = PageResources();
  if (resources == nullptr || reference == nullptr) return;
  TPDFDictionary* xobjects = resources->GetDictionary("XObject");
  if (xobjects == nullptr) {
    xobjects = document_.Pool().NewDictionary();
    resources->SetValue("XObject", xobjects);
  }
  // An existing entry is replaced only when it is a reference to another object; the same
  // reference, or a direct object under that name, is kept.
  TPDFObject* current = xobjects->GetValue(name);
  if (current == nullptr) {
    xobjects->SetValue(name, reference);
  } else if (TPDFIndRef* ref = current->AsIndRef();
             ref != nullptr && (ref->RefNumber != reference->RefNumber || ref->RefGeneration != reference->RefGeneration)) {
    xobjects->SetValue(name, reference);
  }
}

void TPDFPageTree::MaterialiseInherited() {
  if (selected_ == nullptr) return;
  for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
    // Keys the page already has are kept; for each missing key, the nearest ancestor's value is
    // copied onto the page.
    if (selected_->GetValue(key) != nullptr) continue;
    TPDFDictionary* node = selected_->GetDictionary("Parent");
    for (int hops = 0; node != nullptr && hops < kMaxDepth; ++hops) {
      if (TPDFObject* value = node->GetValue(key)) {
        // A copy through text: a direct dictionary is duplicated, a reference stays a reference.
        if (TPDFObject* copy = document_.Pool().ParseObject(value->ToPDF())) selected_->SetValue(key, copy);
        break;
      }
      node = node->GetDictionary("Parent");
    }
  }
  // The cache is cleared because a /MediaBox may just have been copied onto the page.
  sizeCached_ = false;
}

// Index is the 1-based position the first new page takes, from 1 to pages+1. The first and last
// positions insert into the root's /Kids; any other position goes after page index-1 in that
// page's own parent. For example, index 3 inserts right after page 2's reference in page 2's
// parent.
void TPDFPageTree::InsertPages(int index, int count, double width, double height) {
  if (root_ == nullptr || count <= 0) return;
  const int pages = PageCount();
  if (index < 1 || index > pages + 1) return;
  TPDFDictionary* parent = root_;
  TPDFArray* kids = nullptr;
  int position = 0;
  if (index == 1) {
    kids = root_->GetArray("Kids");
    position = 0;
  } else if (index == pages + 1) {
    kids = root_->GetArray("Kids");
    position = kids != nullptr ? kids->Count() : 0;
  } else {
    TPDFDictionary* previous = FindPage(index - 1);
    parent = ParentOf(index - 1);
    kids = parent != nullptr ? parent->GetArray("Kids") : nullptr;
    // Slot index-2 holds page index-1's reference numbers; its position is found by matching
    // references, since /Kids holds references.
    const Slot& slot = table_[static_cast<std::size_t>(index - 2)];
    position = -1;
    for (int i = 0; kids != nullptr && i < kids->Count(); ++i) {
      TPDFIndRef* ref = kids->Get(i) != nullptr ? kids->Get(i)->AsIndRef() : nullptr;
      if (ref != nullptr && ref->RefNumber == slot.refNumber && ref->RefGeneration == slot.refGeneration) {
        position = i + 1;
        break;
      }
    }
    // If page index-1 is missing, or its reference is not in its parent's /Kids, nothing changes.
    if (previous == nullptr || position < 0) return;
  }
  TPDFStructure& pool = document_.Pool();
  if (kids == nullptr) {
    kids = pool.NewArray();
    parent->SetValue("Kids", kids);
  }
  kids->Reserve(count);
  // Pages appended to the root's /Kids come last in the walk: a complete table just grows,
  // so that appending sheet after sheet does not walk the tree again each time.
  const bool extendTable = indexed_ && parent == root_ && index == pages + 1 &&
                           table_.size() == static_cast<std::size_t>(pages) &&
                           (table_.empty() || table_.back().page != nullptr);
  // Every /Count from the parent up to the root grows.
  std::unordered_set<const TPDFDictionary*> seen;
  // The seen set and the kMaxDepth bound stop a /Parent loop; the climb ends at the root.
  for (TPDFDictionary* node = parent; node != nullptr && seen.insert(node).second && seen.size() <= kMaxDepth;
       node = node->GetDictionary("Parent")) {
    const std::int64_t current = node->GetInteger("Count", 0);
    TPDFObject* value = node->GetValue("Count");
    // A numeric /Count is edited in place; otherwise a new number is set.
    if (value != nullptr && value->AsNumeric() != nullptr) {
      value->AsNumeric()->Value = static_cast<double>(current + count);
    } else {
      node->SetValue("Count", pool.NewNumeric(static_cast<double>(current + count)));
    }
    if (node == root_) break;
  }
  for (int i = 0; i < count; ++i) {
    TPDFDictionary* page = pool.NewDictionary();
    page->SetValue("Type", pool.NewName("Page"));
    // /Parent is set only for an indirect parent, because the reference needs that parent's object
    // number.
    if (parent->Indirect) page->SetValue("Parent", pool.NewIndRef(parent->Number, parent->Generation));
    SetPageBoxes(pool, page, width, height);
    page->SetValue("Rotate", pool.NewNumeric(0));
    page->SetValue("Resources", ProcSetResources(pool));
    TPDFIndRef* reference = document_.NewReference(page);
    // position++ keeps the new pages in order, one after another.
    kids->Insert(position++, reference);
    if (extendTable) table_.push_back(Slot{page, parent, reference->RefNumber, reference->RefGeneration});
    TPDFStream* content = pool.NewStream(std::string());
    content->Dict()->SetValue("LC", pool.NewName("VERE"));
    // Each new page gets its own empty content stream, wrapped in a /Contents array.
    TPDFArray* contents = pool.NewArray();
    contents->Add(document_.NewReference(content));
    page->SetValue("Contents", contents);
  }
  // Otherwise the table is cleared so the next lookup walks the tree again; SelectPage then
  // selects the first new page.
  if (!extendTable) ClearTable();
  SelectPage(index);
}

}  // namespace veltrane::pdf
