#pragma once
// Output paths of one run: each document's PDF is its name without extension plus ".pdf" in the
// output folder, and a later document whose PDF would land on a path this run already used gets
// "name (2).pdf", "name (3).pdf", ... ("a.doc" and "a.docx", or equal names from two subfolders).

#include <filesystem>
#include <string>
#include <unordered_set>

namespace veltrane::app {

class OutputNames {
 public:
  std::filesystem::path Claim(const std::filesystem::path& folder, const std::filesystem::path& document);

 private:
  std::unordered_set<std::string> used_;
};

}  // namespace veltrane::app
