/*
 * Appends the source document's pages, and optionally its forms, names and page labels, to the
 * target document. Every source object number is shifted by the target's highest number, and each
 * source object is copied into the target under its shifted number. The source's page tree root is
 * then hung under the target's page tree. ShiftedSource maps the original numbers to the source's
 * objects, so the references, already shifted in place in the source's pool, can still be
 * followed. The source itself is changed as well: its pages' inherited entries are materialised,
 * all its objects are loaded, its references are shifted and its field titles are rewritten.
 */
#include "pdf/core/document_merge.h"

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/core/document.h"
#include "pdf/core/md5.h"
#include "pdf/core/page_labels.h"

namespace veltrane::pdf {
namespace {

// Only these name trees of /Names are merged; any other key in the source's /Names is not copied.
const char* const kNameTrees[] = {"Dests", "Pages", "Templates", "URLS", "IDS", "JavaScript", "AP"};
// Separates a field title from its 32-digit MD5 suffix, so a later merge can replace the suffix
// instead of adding another.
constexpr std::string_view kTitleMark = "_VERE_";

// The source's objects by their original numbers; its references are
// shifted while the table of indirect objects keeps the old numbers.
class ShiftedSource {
 public:
  // Only entries whose object is loaded are mapped, which is why the source is fully loaded before
  // this is built.
  ShiftedSource(TPDFDocument& doc, int shift) : shift_(shift) {
    for (const auto& entry : doc.Objects()) {
      if (entry->Object) objects_[entry->Number] = entry->Object;
    }
  }
  TPDFObject* Object(int number) const {
    auto it = objects_.find(number);
    return it == objects_.end() ? nullptr : it->second;
  }
  // A value with a (shifted) reference followed.
  TPDFObject* Value(TPDFObject* value) const {
    // Subtracting the shift gives the original number. The reference's generation is not used.
    if (value && value->AsIndRef()) return Object(value->AsIndRef()->RefNumber - shift_);
    return value;
  }
  TPDFDictionary* Dictionary(TPDFDictionary* dict, const char* key) const {
    TPDFObject* value = dict ? Value(dict->GetValue(key)) : nullptr;
    return value ? value->AsDictionary() : nullptr;
  }
  TPDFArray* Array(TPDFDictionary* dict, const char* key) const {
    TPDFObject* value = dict ? Value(dict->GetValue(key)) : nullptr;
    return value ? value->AsArray() : nullptr;
  }

 private:
  int shift_;
  std::unordered_map<int, TPDFObject*> objects_;
};

// Original numbers of the source's objects that its page tree reaches (pages, their content and
// resources); references are already shifted by `shift`.
std::vector<bool> ReachedFromPages(const ShiftedSource& source, TPDFObject* root, int shift, int highest) {
  // Walks the values with an explicit stack and marks each reference's original number once.
  // Numbers outside 1 to highest are skipped. The root is passed as a direct value, so its own
  // number is not marked here.
  std::vector<bool> reached(static_cast<size_t>(highest) + 1, false);
  std::vector<TPDFObject*> pending{root};
  while (!pending.empty()) {
    TPDFObject* value = pending.back();
    pending.pop_back();
    if (value == nullptr) continue;
    if (TPDFIndRef* ref = value->AsIndRef()) {
      const int number = ref->RefNumber - shift;
      if (number < 1 || number > highest || reached[static_cast<size_t>(number)]) continue;
      reached[static_cast<size_t>(number)] = true;
      pending.push_back(source.Object(number));
    } else {
      AppendChildren(value, pending);
    }
  }
  return reached;
}

// Deep copy by serializing and parsing again in the target pool; references inside keep their
// numbers, which are already shifted.
TPDFObject* CopyInto(TPDFStructure& pool, const TPDFObject* value) {
  return value ? pool.ParseObject(value->ToPDF()) : nullptr;
}

TPDFDictionary* EnsureDictionary(TPDFDocument& doc, TPDFDictionary* owner, const char* key, bool indirect) {
  if (TPDFDictionary* existing = owner->GetDictionary(key)) return existing;
  TPDFDictionary* fresh = doc.Pool().NewDictionary();
  // An indirect new dictionary is stored in the owner as a reference made by NewReference rather
  // than inline.
  owner->SetValue(key, indirect ? static_cast<TPDFObject*>(doc.NewReference(fresh)) : fresh);
  return fresh;
}

TPDFArray* EnsureArray(TPDFDocument& doc, TPDFDictionary* owner, const char* key) {
  if (TPDFArray* existing = owner->GetArray(key)) return existing;
  TPDFArray* fresh = doc.Pool().NewArray();
  owner->SetValue(key, fresh);
  return fresh;
}

void AppendCopies(TPDFDocument& doc, TPDFArray* from, TPDFArray* to) {
  if (!from || !to) return;
  for (int i = 0; i < from->Count(); ++i) {
    if (TPDFObject* copy = CopyInto(doc.Pool(), from->Get(i))) to->Add(copy);
  }
}

// Example: "Name" becomes "Name_VERE_" plus 32 hex digits. A title that already ends in such a
// suffix has it replaced, not stacked.
std::string UniqueTitle(const std::string& title, int index, const void* field) {
  std::string base = title;
  if (base.size() >= kTitleMark.size() + 32 &&
      base.compare(base.size() - 32 - kTitleMark.size(), kTitleMark.size(), kTitleMark) == 0) {
    base.resize(base.size() - 32 - kTitleMark.size());
  }
  // Seeded once per process; the seed text also mixes in the time, the field's index and its
  // address.
  static std::mt19937 random{std::random_device{}()};
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const std::string seed = std::to_string(now) + std::to_string(random() % 256) + std::to_string(index) +
                           std::to_string(reinterpret_cast<uintptr_t>(field));
  return base + std::string(kTitleMark) + Md5Hex(seed);
}

}  // namespace

bool MergeDocumentInto(TPDFDocument& target, TPDFDocument& source, int options, const MergeParts& parts) {
  if (&target == &source) return false;
  TPDFDictionary* target_catalog = target.Catalog();
  TPDFDictionary* target_root = target.Pages();
  TPDFDictionary* source_catalog = source.Catalog();
  TPDFDictionary* source_root = source.Pages();
  if (!target_catalog || !target_root || !source_catalog || !source_root) return false;
  // The source root is linked into the target by number, so a direct page tree root cannot be
  // merged.
  if (!source_root->Indirect) return false;
  const int target_pages = target.PageTree().PageCount();
  const int source_pages = source.PageTree().PageCount();
  // Pages brought in to be drawn are not shown as pages of the target: they get no labels.
  MergedPageLabels labels;
  // Labels are collected only when forms are merged; otherwise no page labels are written at the
  // end.
  if (parts.forms) {
    labels.Append(ReadPageLabels(target), target_pages);
    labels.Append(ReadPageLabels(source), source_pages);
  }

  // Puts a new indirect /Pages node above the target's tree, with the old root as its only kid,
  // and makes it the root the source is attached to.
  if (options != 0) {
    TPDFStructure& pool = target.Pool();
    TPDFDictionary* top = pool.NewDictionary();
    top->SetValue("Type", pool.NewName("Pages"));
    top->SetValue("Count", pool.NewNumeric(target_pages));
    TPDFArray* kids = pool.NewArray();
    top->SetValue("Kids", kids);
    TPDFIndRef* top_ref = target.NewReference(top);
    if (target_root->Indirect) kids->Add(pool.NewIndRef(target_root->Number, target_root->Generation));
    target_root->SetValue("Parent", pool.NewIndRef(top_ref->RefNumber, top_ref->RefGeneration));
    target_catalog->SetValue("Pages", top_ref);
    target.RebuildPageTree();
    target_root = top;
  }
  if (!target_root->Indirect) return false;

  TPDFDictionary* source_form = parts.forms ? source_catalog->GetDictionary("AcroForm") : nullptr;
  TPDFDictionary* target_form = target_catalog->GetDictionary("AcroForm");
  if (!target_form && source_form) {
    target_form = EnsureDictionary(target, target_catalog, "AcroForm", true);
    if (TPDFObject* flag = source_form->GetValue("NeedAppearances", true)) {
      target_form->SetValue("NeedAppearances", CopyInto(target.Pool(), flag));
    }
  }

  // Source object n becomes n + shift. Example: a target whose highest number is 120 turns source
  // object 7 into 127.
  const int shift = target.HighestObjectNumber();
  for (int page = 1; page <= source_pages; ++page) {
    if (source.PageTree().SelectPage(page)) source.PageTree().MaterialiseInherited();
  }
  // Needed so ShiftedSource and the copy loop see every object, not only those parsed so far.
  source.LoadAllObjects();
  const int source_highest = source.HighestObjectNumber();
  ShiftedSource shifted(source, shift);
  source.Pool().ShiftReferences(shift, true);
  // Made after the shift: it already names the target's numbering.
  source_root->SetValue("Parent", source.Pool().NewIndRef(target_root->Number, target_root->Generation));

  if (source_form && target_form) {
    TPDFArray* fields = EnsureArray(target, target_form, "Fields");
    // Field titles are rewritten in the source objects before the copy loop below, so the copies
    // carry the new titles. Fields entries that are not references are skipped.
    if (TPDFArray* source_fields = shifted.Array(source_form, "Fields")) {
      for (int i = 0; i < source_fields->Count(); ++i) {
        TPDFIndRef* ref = source_fields->Get(i) ? source_fields->Get(i)->AsIndRef() : nullptr;
        if (!ref) continue;
        fields->Add(target.Pool().NewIndRef(ref->RefNumber, ref->RefGeneration));
        TPDFObject* field = shifted.Value(ref);
        TPDFDictionary* dict = field ? field->AsDictionary() : nullptr;
        TPDFObject* title = dict ? shifted.Value(dict->GetValue("T")) : nullptr;
        if (title && title->AsString()) title->AsString()->Value = UniqueTitle(title->AsString()->Value, i, dict);
      }
    }
    if (TPDFArray* source_co = shifted.Array(source_form, "CO")) {
      AppendCopies(target, source_co, EnsureArray(target, target_form, "CO"));
    }
    if (TPDFDictionary* fonts = shifted.Dictionary(shifted.Dictionary(source_form, "DR"), "Font")) {
      TPDFDictionary* target_fonts = EnsureDictionary(target, EnsureDictionary(target, target_form, "DR", false), "Font", false);
      for (int i = 0; i < fonts->EntryCount(); ++i) {
        auto [key, value] = fonts->EntryAt(i);
        // A font name already in the target's /DR is overwritten by the source's font.
        if (key && value) target_fonts->SetValue(key->Value, CopyInto(target.Pool(), value));
      }
    }
  }

  // Without its forms and names the source brings only what its pages draw: the rest (the
  // catalog, fields, scripts, pages deleted before) would be written as unreferenced objects.
  std::vector<bool> reached;
  if (!parts.forms) {
    reached = ReachedFromPages(shifted, source_root, shift, source_highest);
    // Marks the root's own number, which ReachedFromPages does not mark.
    if (source_root->Number >= 1 && source_root->Number <= source_highest) reached[static_cast<size_t>(source_root->Number)] = true;
  }
  // Every source number gets an entry in the target; one that is unreached or has no object
  // becomes a null.
  for (int n = shift + 1; n <= shift + source_highest; ++n) {
    TPDFObject* object = reached.empty() || reached[static_cast<size_t>(n - shift)] ? shifted.Object(n - shift) : nullptr;
    TPDFObject* copy = nullptr;
    // The stream's dictionary is copied as text, while its data are handed to the new stream as
    // bytes.
    if (object && object->AsStream()) {
      TPDFObject* dict = CopyInto(target.Pool(), object->AsStream()->Dict());
      TPDFStream* stream = target.Pool().NewStream(object->AsStream()->Data);
      if (dict && dict->AsDictionary()) stream->Dict()->CopyEntries(dict->AsDictionary());
      copy = stream;
    } else if (object) {
      copy = CopyInto(target.Pool(), object);
    }
    if (copy) {
      // Copies always get generation 0, matching the reference to the source root added below.
      target.AddIndirectAs(copy, n, 0);
    } else {
      target.AddIndirectAs(target.Pool().NewNull(), n, 0);
    }
  }

  TPDFArray* kids = EnsureArray(target, target_root, "Kids");
  // source_root->Number is still the original number, because the object table kept it, so the
  // shift is added here.
  kids->Add(target.Pool().NewIndRef(source_root->Number + shift, 0));
  // Overwrites the /Count set on a new top node above.
  target_root->SetValue("Count", target.Pool().NewNumeric(target_pages + source_pages));

  // Optional content is merged whether or not forms are, by appending copies of the arrays.
  if (TPDFDictionary* source_oc = shifted.Dictionary(source_catalog, "OCProperties")) {
    TPDFDictionary* target_oc = EnsureDictionary(target, target_catalog, "OCProperties", false);
    AppendCopies(target, shifted.Array(source_oc, "OCGs"), EnsureArray(target, target_oc, "OCGs"));
    TPDFDictionary* target_default = EnsureDictionary(target, target_oc, "D", false);
    AppendCopies(target, shifted.Array(shifted.Dictionary(source_oc, "D"), "Order"),
                 EnsureArray(target, target_default, "Order"));
  }

  if (TPDFDictionary* source_names = parts.forms ? shifted.Dictionary(source_catalog, "Names") : nullptr) {
    TPDFDictionary* target_names = EnsureDictionary(target, target_catalog, "Names", true);
    for (const char* tree : kNameTrees) {
      TPDFDictionary* source_tree = shifted.Dictionary(source_names, tree);
      if (!source_tree) continue;
      if (TPDFDictionary* target_tree = target_names->GetDictionary(tree)) {
        // Appended without re-sorting, as the trees arrive.
        if (TPDFArray* items = shifted.Array(source_tree, "Kids")) AppendCopies(target, items, EnsureArray(target, target_tree, "Kids"));
        if (TPDFArray* items = shifted.Array(source_tree, "Names")) AppendCopies(target, items, EnsureArray(target, target_tree, "Names"));
      } else {
        target_names->SetValue(tree, target.NewReference(CopyInto(target.Pool(), source_tree)));
      }
    }
  }
  // Labels are written only when there is a result, which requires merged forms.
  if (const auto joined = labels.Result(); !joined.empty()) WritePageLabels(target, joined);
  target.RebuildPageTree();
  return true;
}

}  // namespace veltrane::pdf
