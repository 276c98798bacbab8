/*
 * Parses INI text once into case-folded sections and keys. Each section keeps its entries in file
 * order, beside an index from folded key to entry position, and the readers only look values up.
 * FromText applies the first-occurrence rule to both sections and keys, so later duplicates never
 * reach the tables.
 */
#include "settings/ini_file.h"

#include <charconv>

#include "settings/text_compare.h"

namespace veltrane::settings {

namespace {

std::string Unquote(std::string v) {
  // Only a matching pair is removed: 'a' becomes a, while "a' stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

IniFile IniFile::FromText(const std::string& input) {
  IniFile ini;
  std::string text = input;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  Section* current = nullptr;
  size_t pos = 0;
  // Using <= lets a last line without a newline be read; text that ends in a newline yields one
  // extra empty line, which is skipped.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = TrimText(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      const size_t close = trimmed.find(']');
      // A header without ']' takes the rest of the line as its name.
      const std::string name = TrimText(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      auto [it, inserted] = ini.sections_.try_emplace(FoldCase(name));
      // A repeated section adds nothing: the first occurrence answers.
      current = inserted ? &it->second : nullptr;
      continue;
    }
    // Entries before the first section, and entries inside a repeated section, are dropped.
    if (!current) continue;
    const size_t eq = trimmed.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = TrimText(trimmed.substr(0, eq));
    if (key.empty()) continue;
    // The index records a position only the first time a folded key appears, so a later duplicate
    // is not stored.
    if (current->index.try_emplace(FoldCase(key), current->entries.size()).second)
      current->entries.emplace_back(key, Unquote(TrimText(trimmed.substr(eq + 1))));
  }
  return ini;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
  const auto s = sections_.find(FoldCase(section));
  if (s == sections_.end()) return fallback;
  const auto k = s->second.index.find(FoldCase(key));
  if (k == s->second.index.end()) return fallback;
  return s->second.entries[k->second].second;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const std::string v = ReadString(section, key);
  if (v.empty()) return fallback;
  int n = 0;
  const char* b = v.data();
  const char* e = v.data() + v.size();
  if (*b == '+') ++b;
  // Hex needs at least one digit after the prefix: "0x1F" and "$1F" both give 31, while "0x" alone
  // is parsed as decimal and fails.
  const bool hex = (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) || (e - b > 1 && b[0] == '$');
  const auto r = hex ? std::from_chars(b + (b[0] == '$' ? 1 : 2), e, n, 16) : std::from_chars(b, e, n);
  // The whole text must be consumed and must fit in an int, so "12abc" or an overflowing value
  // gives the fallback.
  return (r.ec == std::errc() && r.ptr == e) ? n : fallback;
}

bool IniFile::HasSection(const std::string& section) const { return sections_.count(FoldCase(section)) > 0; }

std::vector<std::string> IniFile::ReadSectionValues(const std::string& section) const {
  std::vector<std::string> lines;
  const auto s = sections_.find(FoldCase(section));
  if (s == sections_.end()) return lines;
  for (const auto& [key, value] : s->second.entries) lines.push_back(key + "=" + value);
  return lines;
}

}  // namespace veltrane::settings
