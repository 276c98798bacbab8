// TPDFEngine: the outline (bookmark) tree of the selected document.
//
// Items are indirect dictionaries linked through First/Last/Prev/Next/Parent. Count on a node
// is the number of its visible descendants, negative while the node is closed; a change below a
// closed node is counted on that node and not above it, as the PDF Reference defines visibility.
#include <unordered_set>

#include "pdf/content/engine.h"
#include "pdf/content/pdf_text.h"
#include "platform/code_page.h"

namespace veltrane::pdf {
namespace {

// Damaged files can link Parent chains into loops; no real outline is nested this deep.
constexpr int kMaxOutlineDepth = 1024;

TPDFDictionary* ResolvedDictionary(TPDFDictionary* dict, std::string_view key) {
  // Null passes through, so chains like ResolvedDictionary(OutlineItem(id), "Next") give null when
  // any link is missing.
  return dict ? dict->GetDictionary(key) : nullptr;
}

bool SameObject(const TPDFObject* a, const TPDFObject* b) {
  // Objects are compared by number and generation, so two in-memory dictionaries for the same
  // indirect object count as equal, and a direct object equals nothing.
  return a && b && a->Indirect && b->Indirect && a->Number == b->Number &&
         a->Generation == b->Generation;
}

// Adds delta visible entries at `node` and above it, stopping after the first closed node.
void AdjustCounts(TPDFDictionary* node, int delta) {
  std::unordered_set<const TPDFDictionary*> seen;
  // The set of nodes already visited and the depth cap both end the walk on a Parent chain that
  // loops.
  for (int depth = 0; node && depth < kMaxOutlineDepth && seen.insert(node).second; ++depth) {
    const std::int64_t count = node->GetInteger("Count", 0);
    // A closed node moves away from zero: Count -3 with delta 1 becomes -4. The walk then stops,
    // because ancestors do not see below a closed node.
    if (count < 0) {
      node->SetValue("Count", node->Pool()->NewNumeric(static_cast<double>(count - delta)));
      return;
    }
    // An open node simply adds the delta, e.g. Count 2 becomes 3, and the walk continues with its
    // parent.
    node->SetValue("Count", node->Pool()->NewNumeric(static_cast<double>(count + delta)));
    node = node->GetDictionary("Parent");
  }
}

}  // namespace

TPDFIndRef* TPDFEngine::RefTo(TPDFObject* indirect) {
  // The object must be indirect; callers check Indirect before calling, or pass an object that
  // NewReference has just made indirect.
  return Doc().Pool().NewIndRef(indirect->Number, indirect->Generation);
}

TPDFDictionary* TPDFEngine::OutlineRoot(bool create) {
  TPDFDictionary* catalog = Doc().Catalog();
  TPDFObject* value = catalog->GetValue("Outlines", true);
  TPDFDictionary* root = value ? value->AsDictionary() : nullptr;
  // With `create` false, a direct root or null is returned as found.
  if (root && root->Indirect) return root;
  if (!create) return root;
  if (!root) root = Doc().Pool().NewDictionary();
  // The root must be indirect so that items can point back at it.
  catalog->SetValue("Outlines", Doc().NewReference(root));
  return root;
}

int TPDFEngine::OutlineIdOf(TPDFDictionary* item) {
  if (!item || !item->Indirect) return 0;
  // Ids are cached per document by object number and generation, so walking the same outline twice
  // gives the same ids.
  const std::uint64_t key = ObjectKey(item->Number, item->Generation);
  auto& known = selected_->outlineIds;
  if (auto it = known.find(key); it != known.end()) return it->second;
  // The entry holds a number and generation rather than a pointer, and OutlineItem resolves it
  // again in the selected document on each use.
  const int id = IssueId(EngineObjectKind::Outline, nullptr);
  IdEntry& entry = ids_[id];
  entry.number = item->Number;
  entry.generation = item->Generation;
  known.emplace(key, id);
  return id;
}

TPDFDictionary* TPDFEngine::OutlineItem(int outlineId) {
  const IdEntry* entry = LookupId(outlineId, EngineObjectKind::Outline);
  if (!entry) return nullptr;
  TPDFObject* object = Doc().Resolve(entry->number, entry->generation);
  return object ? object->AsDictionary() : nullptr;
}

int TPDFEngine::GetFirstOutline() {
  // Like the two navigation calls below, this returns 0 when there is no such item.
  return OutlineIdOf(ResolvedDictionary(OutlineRoot(false), "First"));
}

int TPDFEngine::GetNextOutline(int outlineId) {
  return OutlineIdOf(ResolvedDictionary(OutlineItem(outlineId), "Next"));
}

int TPDFEngine::GetFirstChildOutline(int outlineId) {
  return OutlineIdOf(ResolvedDictionary(OutlineItem(outlineId), "First"));
}

int TPDFEngine::NewStaticOutline(int parentId, const std::string& title) {
  // The title is taken as Windows-1252, converted to UTF-8, and then to PDF text like the UTF-8
  // variant.
  return NewOutlineItem(parentId, ToPDFText(platform::Win1252ToUtf8(title)));
}

int TPDFEngine::NewStaticOutlineUtf8(int parentId, std::string_view title) {
  return NewOutlineItem(parentId, ToPDFText(title));
}

int TPDFEngine::NewOutlineItem(int parentId, const std::string& pdfTitle) {
  // Parent id 0 means the top level, which creates the outline root if needed. The new item is
  // always appended as the last child.
  TPDFDictionary* parent = parentId == 0 ? OutlineRoot(true) : OutlineItem(parentId);
  if (!parent || !parent->Indirect) return 0;
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* item = pool.NewDictionary();
  item->SetValue("Title", pool.NewString(pdfTitle));
  item->SetValue("Parent", RefTo(parent));
  // Next or First gets this reference, while Last gets its own from RefTo, so no reference object
  // is shared between two entries.
  TPDFIndRef* itemRef = Doc().NewReference(item);
  TPDFDictionary* last = parent->GetDictionary("Last");
  if (last && last->Indirect) {
    item->SetValue("Prev", RefTo(last));
    last->SetValue("Next", itemRef);
    parent->SetValue("Last", RefTo(item));
  } else {
    parent->SetValue("First", itemRef);
    parent->SetValue("Last", RefTo(item));
  }
  // E.g. under an open parent with Count 2 the count becomes 3 and ancestors gain 1; under a
  // closed parent with Count -2 it becomes -3 and the walk stops there.
  AdjustCounts(parent, 1);
  return OutlineIdOf(item);
}

int TPDFEngine::SetOutlineDestination(int outlineId, int page, double top) {
  return SetOutlineDestinationZoom(outlineId, page, top, 0);
}

int TPDFEngine::SetOutlineDestinationZoom(int outlineId, int page, double top, int zoom) {
  // -1 means Fit, -2 means FitH, and 0 to 1600 is a percentage for XYZ. A zoom of 0 is written as
  // 0, which the PDF format treats as keeping the reader's current zoom.
  if (zoom < -2 || zoom > 1600) return 0;
  TPDFDictionary* item = OutlineItem(outlineId);
  if (!item) return 0;
  TPDFArray* destination = Destination(page, ToPointsY(top), zoom);
  if (!destination) return 0;
  item->SetValue("Dest", destination);
  // Removing A leaves Dest as the only destination of the item.
  item->Delete("A");
  return 1;
}

TPDFArray* TPDFEngine::Destination(int page, double topPoints, int zoom) {
  TPDFDictionary* target = Doc().PageTree().FindPage(page);
  // The page must be indirect so that the destination can refer to it.
  if (!target || !target->Indirect) return nullptr;
  TPDFStructure& pool = Doc().Pool();
  TPDFArray* dest = pool.NewArray();
  dest->Add(RefTo(target));
  if (zoom == -1) {
    dest->Add(pool.NewName("Fit"));
  } else if (zoom == -2) {
    dest->Add(pool.NewName("FitH"));
    dest->Add(pool.NewNumeric(topPoints));
  } else {
    // XYZ uses left 0, the given top in points, and zoom / 100; e.g. 150 becomes 1.5.
    dest->Add(pool.NewName("XYZ"));
    dest->Add(pool.NewNumeric(0));
    dest->Add(pool.NewNumeric(topPoints));
    dest->Add(pool.NewNumeric(zoom / 100.0));
  }
  return dest;
}

int TPDFEngine::RemoveOutline(int outlineId) {
  TPDFDictionary* item = OutlineItem(outlineId);
  if (!item) return 0;
  TPDFDictionary* parent = item->GetDictionary("Parent");
  // A sibling that is the item itself, or one already cut loose (a damaged file whose /Next
  // chain loops back to a removed item), is not linked back in.
  auto sibling = [&](const char* key) -> TPDFDictionary* {
    TPDFDictionary* s = item->GetDictionary(key);
    if (!s || s == item || SameObject(s, item)) return nullptr;
    // An item that has a parent but a sibling without Parent means the sibling was removed
    // earlier, because removal unlinks Parent.
    if (parent && !s->GetDictionary("Parent")) return nullptr;
    return s;
  };
  TPDFDictionary* next = sibling("Next");
  TPDFDictionary* prev = sibling("Prev");
  const std::int64_t count = item->GetInteger("Count", 0);
  for (const char* key : {"Next", "Prev", "Parent", "First", "Last"}) item->Unlink(key);

  if (next) {
    if (prev && prev->Indirect) next->SetValue("Prev", RefTo(prev));
    else next->Unlink("Prev");
  }
  if (prev) {
    if (next && next->Indirect) prev->SetValue("Next", RefTo(next));
    else prev->Unlink("Next");
  }
  if (parent) {
    if (SameObject(parent->GetDictionary("Last"), item)) {
      if (prev && prev->Indirect) parent->SetValue("Last", RefTo(prev));
      else parent->Unlink("Last");
    }
    if (SameObject(parent->GetDictionary("First"), item)) {
      if (next && next->Indirect) parent->SetValue("First", RefTo(next));
      else parent->Unlink("First");
    }
    // The parent loses the item plus its visible descendants: Count 3 on the item gives -4, while
    // a closed item with Count -3 gives -1, since its hidden children were never counted above it.
    AdjustCounts(parent, -static_cast<int>(1 + (count > 0 ? count : 0)));
  }
  // The cache entry and the id are both dropped, so the id stops resolving and a later walk issues
  // a new one.
  selected_->outlineIds.erase(ObjectKey(item->Number, item->Generation));
  ForgetId(outlineId);
  return 1;
}

int TPDFEngine::PageNumberOf(std::int32_t number, std::int32_t generation) {
  DocumentSlot& slot = Selected();
  TPDFPageTree& tree = Doc().PageTree();
  const int count = tree.PageCount();
  // The map is rebuilt only when the page count differs from the count it was built for.
  if (slot.pageNumbersCount != count) {
    // One walk of the tree, then a lookup per destination.
    slot.pageNumbers.clear();
    tree.IndexPages();
    for (int n = 1; n <= count; ++n)
      if (TPDFDictionary* page = tree.FindPage(n); page && page->Indirect)
        slot.pageNumbers.emplace(ObjectKey(page->Number, page->Generation), n);
    slot.pageNumbersCount = count;
  }
  auto it = slot.pageNumbers.find(ObjectKey(number, generation));
  // 0 means the reference is not a page of the selected document.
  return it == slot.pageNumbers.end() ? 0 : it->second;
}

std::string TPDFEngine::GetOutlineTitleUtf8(int outlineId) {
  TPDFDictionary* item = OutlineItem(outlineId);
  if (!item) return "";
  TPDFObject* title = item->GetValue("Title", true);
  TPDFString* text = title ? title->AsString() : nullptr;
  // A missing or non-string Title gives an empty string.
  return text ? PDFTextToUtf8(text->Value) : "";
}

int TPDFEngine::GetOutlineDestinationPage(int outlineId) {
  TPDFDictionary* item = OutlineItem(outlineId);
  if (!item) return 0;
  TPDFObject* dest = item->GetValue("Dest", true);
  if (!dest) {
    // A GoTo action carries the destination instead.
    if (TPDFDictionary* action = item->GetDictionary("A"); action && action->GetText("S") == "GoTo")
      dest = action->GetValue("D", true);
  }
  // Only an array destination is read, so a named destination gives 0. Its first element must be a
  // page reference.
  TPDFArray* array = dest ? dest->AsArray() : nullptr;
  TPDFObject* first = array && array->Count() > 0 ? array->Get(0) : nullptr;
  TPDFIndRef* ref = first ? first->AsIndRef() : nullptr;
  return ref ? PageNumberOf(ref->RefNumber, ref->RefGeneration) : 0;
}

}  // namespace veltrane::pdf
