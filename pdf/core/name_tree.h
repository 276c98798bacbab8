// TPDFNameTree: a view over a flat name tree (a dictionary with a /Names array of key/value
// pairs, kept sorted byte-wise), and the lookup through /Kids and /Limits used for trees such as
// /Dests. The /Kids walk is bounded and never enters a node twice.
#pragma once

#include <string>
#include <string_view>

#include "pdf/core/object.h"

namespace veltrane::pdf {

class TPDFNameTree {
 public:
  // An empty dictionary gets an empty /Names array.
  explicit TPDFNameTree(TPDFDictionary* node);
  // Inserts after the last key that compares lower, so a sorted array stays sorted.
  void Add(std::string_view key, TPDFIndRef* reference);
  // The value after an equal key when it is a reference, else nullptr.
  TPDFIndRef* Find(std::string_view key) const;
  bool Contains(std::string_view key) const;
  int Count() const;
  // Key at a 1-based position, empty outside the range.
  std::string KeyAt(int position) const;

  // Looks `key` up through /Kids (entered when the key lies within the kid's /Limits) and /Names.
  static TPDFObject* Lookup(TPDFDictionary* root, std::string_view key);

 private:
  TPDFArray* names_ = nullptr;
};

}  // namespace veltrane::pdf
