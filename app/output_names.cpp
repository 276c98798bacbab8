/*
 * Claim records each path it returns in used_, trying "stem.pdf", then "stem (2).pdf" and so on
 * until one is new to this object.
 */
#include "app/output_names.h"

namespace veltrane::app {

std::filesystem::path OutputNames::Claim(const std::filesystem::path& folder, const std::filesystem::path& document) {
  const std::string stem = document.stem().string();
  std::filesystem::path path = folder / (stem + ".pdf");
  for (int n = 2; !used_.insert(path.string()).second; ++n) path = folder / (stem + " (" + std::to_string(n) + ").pdf");
  return path;
}

}  // namespace veltrane::app
