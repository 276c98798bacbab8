/*
 * Applies a language file to a window. ApplyLanguage first reads the [Font] section into the
 * window, then passes each line of the window's own section to ApplyLine, and last gives the
 * charset to the owned components. ApplyLine splits a "component.property=value" line, picks the
 * window or a named component, and converts the value by the kind that component reports for the
 * property. A bad integer or list index throws LanguageApplyError, which stops the lines that
 * follow.
 */
#include "settings/language_window.h"

#include <charconv>

#include "settings/text_compare.h"

namespace veltrane::settings {

namespace {

// Skips one leading '+', which from_chars rejects, and requires the whole trimmed text to be
// consumed: " +42 " gives 42, while "12px", an empty text or an out-of-range number throws with
// the line named.
int ToInteger(const std::string& text, const std::string& line) {
  const std::string t = TrimText(text);
  int n = 0;
  const char* b = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, t.data() + t.size(), n);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw LanguageApplyError("'" + text + "' is not a valid integer value (" + line + ")");
  return n;
}

// Lines without '=', keys that do not split into exactly two parts, unknown components and
// properties of kind None are all skipped silently.
void ApplyLine(LanguageWindow& window, const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  const std::string key = TrimText(line.substr(0, eq));
  // Only the key is trimmed; blanks after '=' reach strings as written, and integers are trimmed
  // later in ToInteger.
  const std::string value = line.substr(eq + 1);
  // The key goes through the quote-aware splitter, so a quoted or backslashed dot stays in the
  // name; "a.b.c" gives three parts and is skipped.
  const auto parts = SplitLanguageText(key, ".");
  if (parts.size() != 2) return;
  LanguageComponent* target = nullptr;
  // An empty component name (".Caption") or the window's own name, compared without case,
  // addresses the window itself.
  if (parts[0].empty() || SameTextIgnoringCase(parts[0], window.WindowName())) target = &window;
  else target = window.FindComponent(parts[0]);
  if (!target || parts[1].empty()) return;
  const std::string& property = parts[1];
  switch (target->KindOf(property)) {
    case LanguagePropertyKind::None: return;
    case LanguagePropertyKind::Integer: target->SetInteger(property, ToInteger(value, line)); return;
    // Quotes and backslashes are kept as written here because the value does not pass through the
    // splitter.
    case LanguagePropertyKind::String: target->SetString(property, ExpandLineBreaks(value)); return;
    case LanguagePropertyKind::StringList: target->SetLines(property, SplitLanguageText(value, "||")); return;
    case LanguagePropertyKind::ListColumns:
    case LanguagePropertyKind::TreeNodes: {
      // Items are set by position: "File||Status" sets item 0 to File and item 1 to Status; fewer
      // items leave the rest unchanged, and more than exist throw.
      const auto items = SplitLanguageText(value, "||");
      for (size_t i = 0; i < items.size(); ++i)
        if (!target->SetItemText(property, i, items[i]))
          throw LanguageApplyError("List index out of bounds (" + std::to_string(i) + ") in " + line);
      return;
    }
  }
}

}  // namespace

// Pairs are taken left to right: "a|||b" gives "a", CR LF, then "|b"; a lone '|' is copied.
std::string ExpandLineBreaks(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '|' && i + 1 < v.size() && v[i + 1] == '|') {
      out += "\r\n";
      ++i;
    } else {
      out += v[i];
    }
  }
  return out;
}

int CharsetNumber(const std::string& name) {
  static const struct {
    const char* name;
    int value;
  } kCharsets[] = {
      {"ANSI_CHARSET", 0},         {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
      {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},    {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
      {"HEBREW_CHARSET", 177},     {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
      {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
  };
  // Only ASCII is uppercased; "_CHARSET" is appended unless it occurs somewhere, so "russian"
  // becomes "RUSSIAN_CHARSET" and gives 204.
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper.find("_CHARSET") == std::string::npos) upper += "_CHARSET";
  for (const auto& c : kCharsets)
    if (upper == c.name) return c.value;
  return 1;
}

// A backslash copies the next character even if it is a quote or part of the separator. Each '"'
// toggles quoting, and an unclosed quote stops splitting for the rest. With "||", a\"b||"c||d"
// gives a"b and c||d.
std::vector<std::string> SplitLanguageText(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      current += text[i + 1];
      i += 2;
    } else if (c == '"') {
      quoted = !quoted;
      ++i;
    } else if (!quoted && !separator.empty() && text.compare(i, separator.size(), separator) == 0) {
      parts.push_back(current);
      current.clear();
      i += separator.size();
    } else {
      current += c;
      ++i;
    }
  }
  // The last part is always added, so a trailing separator gives a final empty part: "a||" gives
  // "a" and "".
  parts.push_back(current);
  return parts;
}

void ApplyLanguage(LanguageWindow& window, const IniFile& ini) {
  // Size -1 by default and a bidi mode outside 0..3 leave those settings unchanged; a font name is
  // used only when IsScreenFont accepts it.
  const int size = ini.ReadInteger("Font", "Size", -1);
  const std::string font = ini.ReadString("Font", "Name");
  const std::string charset_name = ini.ReadString("Font", "CharSet");
  const int bidi = ini.ReadInteger("Font", "BiDiMode", 0);
  if (bidi >= 0 && bidi <= 3) window.SetBiDiMode(bidi);
  if (size > 0) window.SetFontSize(size);
  if (!font.empty() && window.IsScreenFont(font)) window.SetFontName(font);
  const int charset = CharsetNumber(charset_name);
  // The charset is set even when CharSet is missing (then 1). Owned components get it only after
  // the section, and a throwing line skips that step.
  window.SetFontCharset(charset);
  for (const std::string& line : ini.ReadSectionValues(window.WindowName())) ApplyLine(window, line);
  window.SetCharsetOfOwnedComponents(charset);
}

}  // namespace veltrane::settings
