/*
 * Converts a hive between its in-memory form and the text of a registry editor export, and holds
 * the key-path helpers that the hive map and the Registry code share. Parse walks the text line by
 * line: it requires the header, lets each "[...]" line pick the current key through
 * HiveData::Create, and adds each value line through Unquote and ParseValueData. Serialize does
 * the reverse, walking keys in map order and writing one section per key with its values. Keys are
 * stored under their folded path and keep the spelling they were first created with.
 */
#include "platform/registry_text.h"

#include <cstdio>

#include "platform/code_page.h"

namespace veltrane::platform::detail {

namespace {

// Parse compares the first line that is neither blank nor a ";" comment with this text exactly,
// after trimming spaces and tabs.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

// Folds ASCII letters only, so byte lengths never change and non-ASCII letters keep their case.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Quoted text: \\ \" \n \r \t, and \xHH for other control bytes and bytes that are not UTF-8,
// so that any byte string survives and the file stays valid UTF-8.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", b);
      out += buf;
    } else {
      // A result of 0 is treated as "no valid UTF-8 sequence here", so a lone byte such as 0xff is
      // written as "\xff" and only that one byte is consumed.
      const size_t n = Utf8SequenceLength(std::string_view(s).substr(i));
      if (n == 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", b);
        out += buf;
        ++i;
        continue;
      }
      out.append(s, i, n);
      i += n;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

// `prefix_len` is the column where the hex digits start. Each byte but the last adds three
// columns, so after "@=hex:" (6 columns) the first break comes after 24 bytes (column 78), and
// each later line holds 25 bytes. An empty byte string writes nothing, which ParseHexList reads
// back as empty.
void AppendHexBytes(std::string& out, size_t prefix_len, const std::string& bytes) {
  // Wrapped like an editor export: at most ~80 columns, "\" continues the line.
  size_t column = prefix_len;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    out += buf;
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      // The break always follows a comma, and the two spaces of the continuation line are why the
      // column restarts at 2.
      if (column >= 77) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Reads a quoted text starting at s[pos] == '"'; leaves pos after the closing quote.
bool Unquote(const std::string& s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < s.size()) {
    const char c = s[pos++];
    // An unescaped quote ends the text. A backslash at the very end, an unknown escape or a
    // missing closing quote make the whole read fail.
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= s.size()) return false;
    const char e = s[pos++];
    switch (e) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // Exactly two hex digits of either case must follow; "\x4" fails.
      case 'x': {
        if (pos + 2 > s.size()) return false;
        const int h = HexDigit(s[pos]), l = HexDigit(s[pos + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// Items are exactly two hex digits, with blanks allowed around them and commas between them.
// "1,02" fails, while an empty list and a trailing comma both succeed.
bool ParseHexList(const std::string& s, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    if (i + 2 > s.size()) return false;
    const int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
    i += 2;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size()) {
      if (s[i] != ',') return false;
      ++i;
    }
  }
  return true;
}


// hex(1): a string in UTF-16LE with its terminating zero, as editors export it.
bool Utf16LeToUtf8(const std::string& bytes, std::string& out) {
  // An odd byte count fails. Empty input gives an empty string.
  if (bytes.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    // Only a zero unit in the last position is dropped; zero units anywhere else are kept as
    // U+0000.
    if (u == 0 && i + 2 == bytes.size()) break;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > bytes.size()) return false;
      const uint32_t lo = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (lo < 0xDC00 || lo > 0xDFFF) return false;
      // Example: the units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    AppendUtf8(out, u);
  }
  return true;
}

bool ParseValueData(const std::string& data, RegValue& v, std::string& error) {
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    // Anything but blanks after the closing quote is an error.
    if (!Unquote(data, pos, v.data) || !Trim(data.substr(pos)).empty()) {
      error = "malformed string";
      return false;
    }
    v.kind = ValueKind::String;
    return true;
  }
  if (data.rfind("dword:", 0) == 0) {
    const std::string digits = Trim(data.substr(6));
    // At most 8 digits, so the value cannot overflow 32 bits. Example: "dword:0000003c" gives 60.
    if (digits.empty() || digits.size() > 8) {
      error = "malformed dword";
      return false;
    }
    uint32_t n = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) {
        error = "malformed dword";
        return false;
      }
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v.kind = ValueKind::DWord;
    v.dword = n;
    return true;
  }
  std::string type = "hex";
  size_t colon = data.find(':');
  if (colon == std::string::npos) {
    error = "unknown value form";
    return false;
  }
  // Folding lets "HEX(1)" and "hex(1)" both match.
  type = Fold(data.substr(0, colon));
  std::string bytes;
  if (!ParseHexList(data.substr(colon + 1), bytes)) {
    error = "malformed hex list";
    return false;
  }
  if (type == "hex" || type == "hex(3)") {
    v.kind = ValueKind::Binary;
    v.data = bytes;
    return true;
  }
  if (type == "hex(1)") {
    if (!Utf16LeToUtf8(bytes, v.data)) {
      error = "malformed UTF-16 string";
      return false;
    }
    v.kind = ValueKind::String;
    return true;
  }
  // Four little-endian bytes: 3c,00,00,00 gives 0x3c. Other lengths, and types such as hex(2),
  // fall through to the error, which makes Parse reject the whole file.
  if (type == "hex(4)" && bytes.size() == 4) {
    v.kind = ValueKind::DWord;
    v.dword = 0;
    for (int k = 3; k >= 0; --k) v.dword = (v.dword << 8) | static_cast<unsigned char>(bytes[k]);
    return true;
  }
  error = "unsupported value type " + type;
  return false;
}

}  // namespace

// '\\' ranks below every other byte. So "a\\z" sorts before "a-b", and all subkeys of "a" follow
// it in one run. Bytes are compared raw; callers pass folded paths.
bool KeyPathLess::operator()(const std::string& a, const std::string& b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const int ca = a[i] == '\\' ? -1 : static_cast<unsigned char>(a[i]);
    const int cb = b[i] == '\\' ? -1 : static_cast<unsigned char>(b[i]);
    return ca < cb;
  }
  return a.size() < b.size();
}

std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = FoldChar(c);
  return out;
}

// Example: "/Software//X/" becomes "Software\\X". Empty input and "\\" both become "", the root.
std::string NormalizeKeyPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' ) c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

RegKey* HiveData::Find(const std::string& path) {
  const std::string p = NormalizeKeyPath(path);
  // The root is reached through Create, so looking it up on mutable data inserts an empty root
  // entry.
  if (p.empty()) return &Create("");
  auto it = keys.find(Fold(p));
  return it == keys.end() ? nullptr : &it->second;
}

const RegKey* HiveData::Find(const std::string& path) const {
  const std::string p = NormalizeKeyPath(path);
  // An absent root still yields an empty key, so the root always counts as existing for readers.
  static const RegKey kEmptyRoot;
  auto it = keys.find(Fold(p));
  if (it == keys.end()) return p.empty() ? &kEmptyRoot : nullptr;
  return &it->second;
}

// Creates every ancestor as well. Example: "A\\b\\C" ensures "a", "a\\b" and "a\\b\\c". A key that
// already exists keeps its stored spelling.
RegKey& HiveData::Create(const std::string& path) {
  const std::string p = NormalizeKeyPath(path);
  RegKey* key = nullptr;
  size_t pos = 0;
  while (true) {
    const size_t next = p.find('\\', pos);
    const std::string prefix = next == std::string::npos ? p : p.substr(0, next);
    auto [it, inserted] = keys.try_emplace(Fold(prefix));
    if (inserted) it->second.path = prefix;
    key = &it->second;
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return *key;
}

bool HiveData::Erase(const std::string& path) {
  const std::string folded = Fold(NormalizeKeyPath(path));
  // The empty path clears every key, the root included, and reports whether there were any.
  if (folded.empty()) {
    const bool had = !keys.empty();
    keys.clear();
    return had;
  }
  auto it = keys.find(folded);
  if (it == keys.end()) return false;
  const std::string prefix = folded + "\\";
  // Relies on the subkeys of a key following it directly in map order, as KeyPathLess arranges.
  auto end = std::next(it);
  while (end != keys.end() && end->first.compare(0, prefix.size(), prefix) == 0) ++end;
  keys.erase(it, end);
  return true;
}

std::string Serialize(const HiveData& hive, Hive which) {
  std::string out = kHeader;
  out += "\n";
  const std::string root = HiveName(which);
  for (const auto& [folded, key] : hive.keys) {
    // The root section is skipped only when it has no values. Other keys without values are still
    // written as a bare section line, so they survive a reload.
    if (folded.empty() && key.values.empty()) continue;
    out += "\n[" + root + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
    for (const auto& [vn, v] : key.values) {
      std::string line = v.name.empty() ? "@" : Quote(v.name);
      line += '=';
      switch (v.kind) {
        case ValueKind::String: line += Quote(v.data); break;
        case ValueKind::DWord: {
          char buf[16];
          std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
          line += buf;
          break;
        }
        case ValueKind::Binary:
          line += "hex:";
          // Passing the length of the line so far makes the wrapping count the "name=hex:" columns
          // too.
          AppendHexBytes(line, line.size(), v.data);
          break;
      }
      out += line + "\n";
    }
  }
  return out;
}

std::optional<HiveData> Parse(const std::string& text, Hive which, std::string& error) {
  HiveData hive;
  std::string body = text;
  // A UTF-8 byte order mark is dropped before the header check.
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  size_t pos = 0;
  int line_no = 0;
  bool header_seen = false;
  RegKey* current = nullptr;
  const std::string root = Fold(HiveName(which));
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_no) + ": " + why;
    return std::nullopt;
  };
  while (pos < body.size()) {
    size_t eol = body.find('\n', pos);
    if (eol == std::string::npos) eol = body.size();
    std::string line = body.substr(pos, eol - pos);
    pos = eol + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Hex lists may continue over several lines ending in "\".
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos && pos < body.size()) {
      line.pop_back();
      eol = body.find('\n', pos);
      if (eol == std::string::npos) eol = body.size();
      std::string more = body.substr(pos, eol - pos);
      pos = eol + 1;
      ++line_no;
      if (!more.empty() && more.back() == '\r') more.pop_back();
      line += Trim(more);
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (!header_seen) {
      if (trimmed != kHeader) return fail("missing \"" + std::string(kHeader) + "\"");
      header_seen = true;
      continue;
    }
    if (trimmed[0] == '[') {
      if (trimmed.back() != ']') return fail("malformed key line");
      const std::string full = trimmed.substr(1, trimmed.size() - 2);
      const std::string folded = Fold(full);
      // Section names match the hive's name without regard to case. Any other hive name fails the
      // whole parse.
      if (folded == root) {
        current = &hive.Create("");
      } else if (folded.compare(0, root.size() + 1, root + "\\") == 0) {
        current = &hive.Create(full.substr(root.size() + 1));
      } else {
        return fail("key outside " + std::string(HiveName(which)));
      }
      continue;
    }
    if (!current) return fail("value outside a key");
    RegValue v;
    size_t p = 0;
    // "@" is the default value, whose name stays "".
    if (trimmed[0] == '@') {
      p = 1;
    } else if (!Unquote(trimmed, p, v.name)) {
      return fail("malformed value name");
    }
    while (p < trimmed.size() && (trimmed[p] == ' ' || trimmed[p] == '\t')) ++p;
    if (p >= trimmed.size() || trimmed[p] != '=') return fail("expected \"=\"");
    std::string why;
    if (!ParseValueData(Trim(trimmed.substr(p + 1)), v, why)) return fail(why);
    // A repeated value name replaces the earlier one. A repeated section merges into the same key,
    // because Create returns the existing one.
    current->values[Fold(v.name)] = std::move(v);
  }
  // Empty text yields an empty hive; any other text that lacks the header fails.
  if (!header_seen && !Trim(body).empty()) return fail("missing header");
  return hive;
}

}  // namespace veltrane::platform::detail
