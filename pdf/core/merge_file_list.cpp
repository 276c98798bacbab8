/*
 * Keeps named lists of file names in a hash map. Add appends to a list, creating it on first use
 * and allowing duplicates; Clear removes the whole list. A pointer returned by Find stays valid
 * until that list is cleared.
 */
#include "pdf/core/merge_file_list.h"

namespace veltrane::pdf {

int MergeFileLists::Add(const std::string& list, const std::string& file) {
  lists_[list].push_back(file);
  return 1;
}

int MergeFileLists::Clear(const std::string& list) { return lists_.erase(list) > 0 ? 1 : 0; }

const std::vector<std::string>* MergeFileLists::Find(const std::string& list) const {
  auto it = lists_.find(list);
  return it == lists_.end() ? nullptr : &it->second;
}

}  // namespace veltrane::pdf
