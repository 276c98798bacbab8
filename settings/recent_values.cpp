#include "settings/recent_values.h"

#include <vector>

#include "settings/text_compare.h"

namespace veltrane::settings {

namespace {

// Lines as a string list reads them: CR LF, LF or CR ends a line; a final break adds no line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

void AddRecentValue(const std::string& value, std::string& history) {
  if (TrimText(value).empty()) return;
  std::vector<std::string> lines = SplitLines(history);
  const std::string folded = FoldCase(value);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (FoldCase(*it) == folded) {
      lines.erase(it);
      break;
    }
  }
  lines.insert(lines.begin(), value);
  if (lines.size() > 8) lines.resize(8);
  std::string joined;
  for (const auto& line : lines) {
    if (TrimText(line).empty()) continue;
    joined += line;
    joined += "\r\n";
  }
  history = TrimText(joined);
}

}  // namespace veltrane::settings
