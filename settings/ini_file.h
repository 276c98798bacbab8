#pragma once
// An INI file read whole into memory, answering as the system's INI reader does: section and key
// names without regard to case, the first occurrence wins, values trimmed and freed of one pair
// of surrounding quotes, a missing file or entry reads as empty.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrane::settings {

class IniFile {
 public:
  IniFile() = default;
  // Text is UTF-8 (a UTF-8 byte-order mark is dropped).
  static IniFile FromText(const std::string& text);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback = "") const;
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  bool HasSection(const std::string& section) const;
  // The section's entries as "key=value" lines, in file order.
  std::vector<std::string> ReadSectionValues(const std::string& section) const;

 private:
  struct Section {
    std::vector<std::pair<std::string, std::string>> entries;  // key as written, value
    std::unordered_map<std::string, size_t> index;             // folded key -> first entry
  };
  std::unordered_map<std::string, Section> sections_;  // by folded name
};

}  // namespace veltrane::settings
