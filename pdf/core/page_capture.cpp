#include "pdf/core/page_capture.h"

#include <unordered_map>
#include <unordered_set>

#include "pdf/core/document.h"
#include "pdf/core/md5.h"

namespace veltrane::pdf {
namespace {

// A page's content as the form will store it.
struct TakenContent {
  std::string bytes;
  bool deflated = false;  // bytes are already deflated (kept as stored)
};

// Only /FlateDecode, without predictor parameters: such bytes can move into the form unchanged.
bool PlainlyDeflated(const TPDFStream& stream) {
  const TPDFDictionary* dict = stream.Dict();
  TPDFObject* filter = dict->GetValue("Filter", true);
  if (filter == nullptr) return false;
  if (TPDFArray* array = filter->AsArray()) {
    if (array->Count() != 1) return false;
    filter = array->GetResolved(0);
  }
  TPDFName* name = filter != nullptr ? filter->AsName() : nullptr;
  if (name == nullptr || (name->Value != "FlateDecode" && name->Value != "Fl")) return false;
  for (const char* key : {"DecodeParms", "DP"}) {
    TPDFObject* parms = dict->GetValue(key, true);
    if (parms != nullptr && !parms->IsNull()) return false;
  }
  return true;
}

// The page's content, taken as the page leaves the tree. Several streams are decoded and joined
// with a newline between them; a single deflated stream keeps its stored bytes, which saves
// inflating and deflating every page. A stream no other page draws gives up its bytes and is
// emptied; one that other pages still draw is copied and stays as it is.
TakenContent TakeContent(TPDFPageTree& tree, TPDFDictionary* page) {
  const std::vector<TPDFStream*> streams = TPDFPageTree::ContentStreams(page);
  tree.DropContentUsers(page);
  auto ownedHere = [&tree](TPDFStream* stream) { return tree.ContentUsers(stream) == 0; };
  TakenContent taken;
  if (streams.size() == 1 && PlainlyDeflated(*streams.front())) {
    taken.bytes = ownedHere(streams.front()) ? std::move(streams.front()->Data) : streams.front()->Data;
    taken.deflated = true;
  } else {
    for (TPDFStream* stream : streams) {
      if (!taken.bytes.empty() && taken.bytes.back() != '\n') taken.bytes += '\n';
      taken.bytes += stream->Decoded();
    }
  }
  for (TPDFStream* stream : streams) {
    if (ownedHere(stream)) stream->SetContent("", false);
  }
  return taken;
}

bool IsFourNumbers(TPDFArray* box) {
  if (!box || box->Count() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = box->GetResolved(i);
    if (!item || !item->AsNumeric()) return false;
  }
  return true;
}

}  // namespace

std::string CapturedPageName(std::string_view seed) { return "QQAPXO" + Md5Hex(seed).substr(0, 8); }

std::unique_ptr<TPDFCapturedPage> CapturePage(TPDFDocument& doc, int options, std::string name) {
  TPDFPageTree& tree = doc.PageTree();
  TPDFDictionary* page = tree.SelectedPage();
  if (!page) return nullptr;
  tree.MaterialiseInherited();
  TPDFArray* box = nullptr;
  if (options == 1) box = page->GetArray("CropBox");
  if (!box) box = page->GetArray("MediaBox");
  const int rotation = NormaliseRotation(static_cast<int>(page->GetInteger("Rotate", 0)));

  TPDFStructure& pool = doc.Pool();
  TPDFStream* form = pool.NewStream("");
  TakenContent content = TakeContent(tree, page);
  if (content.deflated) {
    form->SetData(std::move(content.bytes));
    form->Dict()->SetValue("Filter", pool.NewName("FlateDecode"));
  } else {
    form->SetContent(std::move(content.bytes), true);
  }
  TPDFIndRef* reference = doc.NewReference(form);
  if (!IsFourNumbers(box)) return nullptr;

  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = box->GetResolved(i)->AsNumeric()->Value;
  const double left = std::min(v[0], v[2]), right = std::max(v[0], v[2]);
  const double bottom = std::min(v[1], v[3]), top = std::max(v[1], v[3]);

  TPDFDictionary* dict = form->Dict();
  dict->Unlink("Filter");  // written again below, in its place among the form's entries
  if (auto matrix = CaptureFormMatrix(rotation, left, bottom, right, top)) {
    dict->SetValue("Matrix", pool.NewNumberArray({matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f}));
  }
  dict->SetValue("Type", pool.NewName("XObject"));
  dict->SetValue("Subtype", pool.NewName("Form"));
  dict->SetValue("FormType", pool.NewNumeric(1));
  dict->SetValue("BBox", pool.NewNumberArray({v[0], v[1], v[2], v[3]}));  // a copy of the box
  if (TPDFObject* resources = page->GetValue("Resources")) {
    dict->SetValue("Resources", resources);
  } else {
    TPDFDictionary* fresh = pool.NewDictionary();
    fresh->SetValue("ProcSet", pool.ParseObject("[ /PDF /Text /ImageB /ImageC /ImageI ]"));
    dict->SetValue("Resources", fresh);
  }
  TPDFArray* filters = pool.NewArray();
  filters->Add(pool.NewName("FlateDecode"));
  dict->SetValue("Filter", filters);
  if (TPDFObject* group = page->GetValue("Group")) dict->SetValue("Group", pool.ParseObject(group->ToPDF()));

  auto captured = std::make_unique<TPDFCapturedPage>();
  captured->form = reference;
  captured->name = std::move(name);
  captured->box = CapturedBoxFor(rotation, left, bottom, right, top);
  return captured;
}

std::vector<std::unique_ptr<TPDFCapturedPage>> CaptureLeadingPages(TPDFDocument& doc, int count, int options,
                                                                   const std::function<std::string()>& nextName) {
  std::vector<std::unique_ptr<TPDFCapturedPage>> captured;
  TPDFPageTree& tree = doc.PageTree();
  if (count < 1 || count >= tree.PageCount()) return captured;
  tree.IndexPages();
  // Page -> how many of its entries leave, grouped by the node holding them.
  std::unordered_map<TPDFDictionary*, std::unordered_map<const TPDFDictionary*, int>> leaving;
  std::vector<TPDFDictionary*> parents;  // in first-seen order, for a stable result
  captured.reserve(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) {
    if (!tree.SelectPage(n)) break;
    TPDFDictionary* page = tree.SelectedPage();
    TPDFDictionary* parent = tree.ParentOf(n);
    std::unique_ptr<TPDFCapturedPage> one;
    try {
      one = CapturePage(doc, options, nextName());
    } catch (const std::exception&) {
    }
    captured.push_back(std::move(one));
    if (parent == nullptr) continue;
    auto [slot, fresh] = leaving.try_emplace(parent);
    if (fresh) parents.push_back(parent);
    ++slot->second[page];
  }

  for (TPDFDictionary* parent : parents) {
    auto& pages = leaving[parent];
    TPDFArray* kids = parent->GetArray("Kids");
    if (kids == nullptr) continue;
    // Rebuilt in one pass: unlinking from the end moves nothing, the kept entries go back in order.
    std::vector<bool> keep(static_cast<size_t>(kids->Count()), true);
    int removed = 0;
    for (int i = 0; i < kids->Count(); ++i) {
      TPDFObject* target = kids->GetResolved(i);
      auto it = target != nullptr ? pages.find(target->AsDictionary()) : pages.end();
      if (it != pages.end() && it->second > 0) {
        --it->second;
        keep[static_cast<size_t>(i)] = false;
        ++removed;
      }
    }
    if (removed == 0) continue;
    std::vector<TPDFObject*> items(keep.size());
    for (int i = kids->Count() - 1; i >= 0; --i) items[static_cast<size_t>(i)] = kids->Unlink(i);
    for (size_t i = 0; i < items.size(); ++i) {
      if (keep[i]) {
        kids->Add(items[i]);
      } else {
        doc.Pool().ReleaseTree(items[i]);
      }
    }
    std::unordered_set<const TPDFDictionary*> seen;
    for (TPDFDictionary* node = parent;
         node != nullptr && seen.insert(node).second && seen.size() <= TPDFPageTree::kMaxDepth;
         node = node->GetDictionary("Parent")) {
      double value = 0;
      if (!node->GetNumber("Count", value)) continue;
      if (TPDFNumeric* number = node->GetValue("Count")->AsNumeric()) {
        number->Value = value - removed;
      } else {
        node->SetValue("Count", doc.Pool().NewNumeric(value - removed));
      }
    }
  }
  tree.ClearTable();
  tree.SelectPage(1);
  return captured;
}

}  // namespace veltrane::pdf
