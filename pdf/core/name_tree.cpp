/*
 * Implements the flat name-tree view and the lookup through nested trees. The view keeps only the
 * node's /Names array: Add, Find, Contains, Count and KeyAt scan it two items at a time, even
 * positions being keys and odd ones values. Each does nothing or returns an empty result when the
 * node gave no array. Lookup is static, needs no view, and descends from any root one kid per
 * level.
 */
#include "pdf/core/name_tree.h"

#include <unordered_set>

#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

// Upper bound on the nodes Lookup enters, counted through its visited set, so a deep or wide tree
// cannot keep the walk going indefinitely.
constexpr int kMaxNodes = 100000;

// The item is not resolved: a key stored as a reference, a missing item or a key of another kind
// gives nullptr, and every scan then skips that pair.
const TPDFString* KeyString(TPDFArray* names, int i) {
  TPDFObject* o = names->Get(i);
  return o != nullptr ? o->AsString() : nullptr;
}

}  // namespace

TPDFNameTree::TPDFNameTree(TPDFDictionary* node) {
  if (node == nullptr) return;
  names_ = node->GetArray("Names");
  // A node that already has entries but no /Names (one with /Kids, say) keeps names_ null, so
  // every method of the view does nothing on it; only an empty dictionary is made into a leaf.
  if (names_ == nullptr && node->EntryCount() == 0) {
    names_ = node->Pool()->NewArray();
    node->SetValue("Names", names_);
  }
}

void TPDFNameTree::Add(std::string_view key, TPDFIndRef* reference) {
  if (names_ == nullptr || reference == nullptr) return;
  int insertAt = 0;
  // Byte-wise string_view comparison; insertAt ends just after the last lower key. Example: keys
  // (a, c) and key b give insertAt 2, so b and its value land between them. An equal key is
  // inserted before the existing one, so duplicates are kept side by side, not merged.
  for (int i = 0; i + 1 < names_->Count() + 1 && i < names_->Count(); i += 2) {
    const TPDFString* k = KeyString(names_, i);
    if (k != nullptr && std::string_view(k->Value) < key) insertAt = i + 2;
  }
  // With an odd item count the last key has no value and can push insertAt one past the end;
  // clamping turns the insert into an append.
  if (insertAt > names_->Count()) insertAt = names_->Count();
  names_->Insert(insertAt, names_->Pool()->NewString(key, 0));
  names_->Insert(insertAt + 1, reference);
}

TPDFIndRef* TPDFNameTree::Find(std::string_view key) const {
  if (names_ == nullptr) return nullptr;
  // The i + 1 bound ignores a trailing key that has no value.
  for (int i = 0; i + 1 < names_->Count(); i += 2) {
    const TPDFString* k = KeyString(names_, i);
    if (k != nullptr && k->Value == key) {
      TPDFObject* value = names_->Get(i + 1);
      return value != nullptr ? value->AsIndRef() : nullptr;
    }
  }
  return nullptr;
}

bool TPDFNameTree::Contains(std::string_view key) const {
  if (names_ == nullptr) return false;
  for (int i = 0; i < names_->Count(); i += 2) {
    const TPDFString* k = KeyString(names_, i);
    if (k != nullptr && k->Value == key) return true;
  }
  return false;
}

int TPDFNameTree::Count() const {
  int count = 0;
  if (names_ == nullptr) return 0;
  for (int i = 0; i < names_->Count(); i += 2)
    if (KeyString(names_, i) != nullptr) ++count;
  return count;
}

std::string TPDFNameTree::KeyAt(int position) const {
  int seen = 0;
  if (names_ == nullptr) return {};
  for (int i = 0; i < names_->Count(); i += 2) {
    const TPDFString* k = KeyString(names_, i);
    // Only string keys advance seen, so positions skip pairs with unusable keys, and a position of
    // 0 or below never matches.
    if (k != nullptr && ++seen == position) return k->Value;
  }
  return {};
}

TPDFObject* TPDFNameTree::Lookup(TPDFDictionary* root, std::string_view key) {
  std::unordered_set<const TPDFDictionary*> visited;
  TPDFDictionary* node = root;
  // The walk ends with nullptr at a missing kid, at a node already visited, or once more than
  // kMaxNodes nodes were entered.
  while (node != nullptr && visited.insert(node).second && static_cast<int>(visited.size()) <= kMaxNodes) {
    TPDFArray* kids = node->GetArray("Kids");
    TPDFArray* names = node->GetArray("Names");
    // A node must be either a leaf (/Names) or an intermediate node (/Kids); one with both or
    // neither ends the lookup.
    if ((kids == nullptr) == (names == nullptr)) return nullptr;
    if (names != nullptr) {
      for (int i = 0; i + 1 < names->Count(); i += 2) {
        TPDFObject* k = names->GetResolved(i);
        if (k != nullptr && k->AsString() != nullptr && k->AsString()->Value == key) return names->GetResolved(i + 1);
      }
      return nullptr;
    }
    TPDFDictionary* next = nullptr;
    // The first kid whose /Limits enclose the key is taken. Kids without two string limits are
    // skipped, and there is no backtracking when the chosen kid lacks the key.
    for (int i = 0; i < kids->Count() && next == nullptr; ++i) {
      TPDFObject* kidObject = kids->GetResolved(i);
      TPDFDictionary* kid = kidObject != nullptr ? kidObject->AsDictionary() : nullptr;
      TPDFArray* limits = kid != nullptr ? kid->GetArray("Limits") : nullptr;
      if (limits == nullptr || limits->Count() < 2) continue;
      TPDFObject* lo = limits->GetResolved(0);
      TPDFObject* hi = limits->GetResolved(1);
      if (lo == nullptr || hi == nullptr || lo->AsString() == nullptr || hi->AsString() == nullptr) continue;
      if (std::string_view(lo->AsString()->Value) <= key && key <= std::string_view(hi->AsString()->Value)) next = kid;
    }
    node = next;
  }
  return nullptr;
}

}  // namespace veltrane::pdf
