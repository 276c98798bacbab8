#pragma once
// Whole-file reads and writes for the tests of this folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace veltrane::test {

inline std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace veltrane::test
