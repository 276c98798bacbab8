/*
 * Holds the process-wide language state and fills it. ChooseLanguageFile picks the file,
 * ReadLanguageFile decodes it to UTF-8 and parses it, and LoadLanguage combines the two, reports
 * any problem and rebuilds the message table that LangString serves. The parsed IniFile stays
 * available for other tables, such as the zoom names. LangString and LanguageIni give only empty
 * results until LoadLanguage has run.
 */
#include "settings/language.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/code_page.h"
#include "platform/diagnostic_log.h"
#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/language_window.h"
#include "settings/text_compare.h"

namespace veltrane::settings {

namespace fs = std::filesystem;

namespace {

struct LanguageState {
  fs::path path;
  IniFile ini;
  std::vector<std::string> strings = std::vector<std::string>(kLanguageStringCount);
};

LanguageState& State() {
  // The state is allocated once and never destroyed, so windows can still read the strings during
  // static destruction at exit.
  static LanguageState* state = new LanguageState;  // read by windows until the very end
  return *state;
}

// The code page an old 8-bit language file was written in, from its [Font] CharSet.
std::string LegacyCodePage(const IniFile& raw) {
  // Any value not listed below falls back to CP1252.
  switch (CharsetNumber(raw.ReadString("Font", "CharSet"))) {
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    default: return "CP1252";
  }
}

std::string Utf16ToUtf8Bytes(const std::string& bytes, bool big_endian) {
  // The two byte-order-mark bytes are skipped, and an odd trailing byte is dropped by the
  // division, so 7 bytes give 2 code units.
  std::u16string u((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < u.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 + 2 * i]), b = static_cast<unsigned char>(bytes[3 + 2 * i]);
    u[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  return platform::Utf16ToUtf8(u);
}

// The file of that name in the folder, its case ignored (names stored on another system often
// differ in case); the name as given when none matches.
fs::path FileIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path exact = folder / name;
  // The exact name is tried first and needs no directory scan; a scan error ends the search, and
  // the exact path is returned.
  if (fs::is_regular_file(exact, ec)) return exact;
  const std::string folded = FoldCase(name);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (FoldCase(it->path().filename().string()) == folded && it->is_regular_file(ec)) return it->path();
  return exact;
}

bool Readable(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && std::ifstream(file, std::ios::binary).good();
}

}  // namespace

fs::path ChooseLanguageFile(std::string* problem) {
  std::string name;
  platform::Registry reg(platform::Hive::CurrentUser);
  if (reg.OpenKeyReadOnly("")) name = reg.ReadString("Language").value_or("");
  const fs::path folder = platform::ProgramFolder();
  const fs::path english = FileIgnoringCase(folder, "English.lng");
  if (name.empty()) return english;  // no choice made: nothing to report
  // The extension is added unless the name already ends in it in any case: "Deutsch" becomes
  // "Deutsch.lng", and "Deutsch.LNG" stays as it is.
  if (name.size() < 4 || FoldCase(name.substr(name.size() - 4)) != ".lng") name += ".lng";
  const fs::path chosen = FileIgnoringCase(folder, name);
  // When the chosen file is the English one, it is returned even if unreadable, and
  // ReadLanguageFile reports the problem.
  if (Readable(chosen) || chosen == english) return chosen;
  if (problem) {
    std::error_code ec;
    *problem = "the language file " + chosen.string() +
               (fs::exists(chosen, ec) ? " cannot be read" : " does not exist") + "; using " + english.string();
  }
  return english;
}

IniFile ReadLanguageFile(const fs::path& file, std::string* problem) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (problem) *problem = "the language file " + file.string() + " cannot be read; message texts stay empty";
    return {};
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  // A byte-order mark selects UTF-16 decoding: FF FE means little-endian and FE FF means
  // big-endian.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE)
    return IniFile::FromText(Utf16ToUtf8Bytes(text, false));
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF)
    return IniFile::FromText(Utf16ToUtf8Bytes(text, true));
  if (!platform::IsValidUtf8(text)) {
    // The undecoded bytes are parsed once just to read [Font] CharSet; the whole text is then
    // converted and parsed again.
    const std::string code_page = LegacyCodePage(IniFile::FromText(text));
    if (problem)
      *problem = "the language file " + file.string() + " is not UTF-8; read it as " + code_page;
    text = platform::CodePageToUtf8(text, code_page);
  }
  return IniFile::FromText(text);
}

void LoadStringTable(std::vector<std::string>& table, int highest, const IniFile& ini, const std::string& section) {
  if (highest < 0) return;
  // The table only grows: elements past highest are kept, and ZoomNames' twelve defaults are
  // already enough.
  if (table.size() < static_cast<size_t>(highest) + 1) table.resize(static_cast<size_t>(highest) + 1);
  for (int i = 0; i <= highest; ++i) {
    const std::string v = ini.ReadString(section, std::to_string(i));
    if (!v.empty()) table[static_cast<size_t>(i)] = ExpandLineBreaks(v);
  }
}

void LoadLanguage() {
  LanguageState& s = State();
  std::string choice_problem, problem;
  s.path = ChooseLanguageFile(&choice_problem);
  s.ini = ReadLanguageFile(s.path, &problem);
  for (const std::string* p : {&choice_problem, &problem}) {
    if (p->empty()) continue;
    std::cerr << "veltrane: " << *p << "\n";
    platform::WriteDiagnosticLog("Veltrane:-Language: " + *p);
  }
  // Resetting first stops a reload from keeping texts of the previous file where the new file has
  // none.
  s.strings.assign(kLanguageStringCount, std::string());
  LoadStringTable(s.strings, kLanguageStringCount - 1, s.ini, "Strings");
}

const fs::path& LanguageFilePath() { return State().path; }

const IniFile& LanguageIni() { return State().ini; }

const std::string& LangString(int n) {
  static const std::string empty;
  const auto& t = State().strings;
  // Out-of-range numbers get a reference to one shared empty string, so the returned reference
  // always stays valid.
  return (n >= 0 && static_cast<size_t>(n) < t.size()) ? t[static_cast<size_t>(n)] : empty;
}

std::array<std::string, kZoomNameCount> ZoomNames(const IniFile& ini) {
  // The built-in names are in the same order as kZoomTable, so index i names that table's zoom i;
  // [Zoom] key "0" replaces "Default".
  std::vector<std::string> names = {"Default", "Fit Page", "Fit Width", "1600%", "800%", "400%",
                                    "200%",    "150%",     "100%",      "75%",   "50%",  "25%"};
  LoadStringTable(names, kZoomNameCount - 1, ini, "Zoom");
  std::array<std::string, kZoomNameCount> out;
  std::copy(names.begin(), names.begin() + kZoomNameCount, out.begin());
  return out;
}

std::string FormatMessage(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end has no following character and is copied as it is.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next < args.size()) out += args[next];
        // The counter advances even when no argument is left, so each later %s keeps its position:
        // "%s of %s (100%%)" with {"3", "7"} gives "3 of 7 (100%)".
        ++next;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace veltrane::settings
