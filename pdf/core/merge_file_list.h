#pragma once
// Named lists of PDF file names waiting to be merged into one file.

#include <string>
#include <unordered_map>
#include <vector>

namespace veltrane::pdf {

class MergeFileLists {
 public:
  // Appends `file` to the list named `list`, creating the list; returns 1.
  int Add(const std::string& list, const std::string& file);
  // Removes the named list; 0 when there is no such list.
  int Clear(const std::string& list);
  // The files of a list; nullptr when the list does not exist.
  const std::vector<std::string>* Find(const std::string& list) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> lists_;
};

}  // namespace veltrane::pdf
