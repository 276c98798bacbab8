/*
 * Tests language files and how the program uses them. The file is chosen in the program folder
 * from the registry's Language value. String tables and zoom names are read from its sections,
 * older single-byte and UTF-16 files are decoded, and message text is split and formatted. A
 * window's section is applied to the window and its named components. The fake window derives from
 * both the component and window interfaces and records every setter, so tests compare exactly what
 * ApplyLanguage reached; the registry tests run in a temporary home.
 */
#include <fstream>
#include <map>

#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/language.h"
#include "settings/language_window.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::settings {
namespace {

namespace fs = std::filesystem;

class LanguageFileTest : public testing::TempHome {
 protected:
  // Writes the Language value at the root key of the temporary current-user hive.
  void SetLanguageValue(const std::string& v) {
    platform::Registry reg(platform::Hive::CurrentUser);
    ASSERT_TRUE(reg.OpenKey("", true));
    ASSERT_TRUE(reg.WriteString("Language", v));
  }
};

TEST_F(LanguageFileTest, ChoiceIgnoresCaseAndReportsTheFallBackToEnglish) {
  const fs::path bin = platform::ProgramFolder();
  const fs::path own = bin / "Zz-test.LNG";
  const fs::path locked = bin / "Zz-locked.lng";
  WriteFile(own, "[Strings]\n1=x\n");
  WriteFile(locked, "[Strings]\n1=x\n");
  fs::permissions(locked, fs::perms::none);
  // Removing every permission makes the file unreadable except for root, so this decides whether
  // the unreadable case can run.
  const bool unreadable = !std::ifstream(locked).good();  // root reads anything
  struct Case {
    const char* value;
    fs::path expected;
    const char* problem;  // part of the report, or "" for none
  };
  // The cases share the registry value and run in order. The first sets no value and gets English.
  // Matching ignores case and an optional .lng ending, so "zz-TEST" finds "Zz-test.LNG". An
  // unknown name falls back to English and the report names the missing file.
  const std::vector<Case> cases = {
      {nullptr, bin / "English.lng", ""},
      {"Zz-test.LNG", own, ""},
      {"zz-TEST", own, ""},
      {"Zz-test.lng", own, ""},
      {"Klingon", bin / "English.lng", "Klingon.lng does not exist; using "},
      {"english", bin / "English.lng", ""},
  };
  for (const auto& c : cases) {
    if (c.value) SetLanguageValue(c.value);
    std::string problem;
    EXPECT_EQ(ChooseLanguageFile(&problem), c.expected) << (c.value ? c.value : "(no value)");
    // An empty expected problem means the report must be empty.
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    } else {
      EXPECT_EQ(problem, "");
    }
  }
  if (unreadable) {
    SetLanguageValue("Zz-locked");
    std::string problem;
    EXPECT_EQ(ChooseLanguageFile(&problem), bin / "English.lng");
    // A file that exists but cannot be read also falls back to English, with its own report.
    EXPECT_NE(problem.find("Zz-locked.lng cannot be read"), std::string::npos) << problem;
  }
  fs::remove(own);
  fs::remove(locked);
}

TEST_F(LanguageFileTest, TablesReadBarsAsLineBreaksAndKeepWhatIsEmpty) {
  // A leading byte order mark and CRLF endings are accepted, and section names match without
  // regard to case. A second [Strings] section is ignored and the first is kept.
  const IniFile ini = IniFile::FromText(
      "\xEF\xBB\xBF[strings]\r\n0=first||second\r\n1=\r\n2 = \"  padded  \"\r\n160=last\r\n161=beyond\r\n"
      "[Zoom]\n0=Standard\n3=\n[Strings]\n0=duplicate section ignored\n");
  // 161 entries, so index 160 is the last one read; the "161" line is not loaded and the size
  // stays 161.
  std::vector<std::string> table(161);
  table[1] = "kept";
  LoadStringTable(table, 160, ini, "Strings");
  // "||" becomes CRLF.
  EXPECT_EQ(table[0], "first\r\nsecond");
  // An empty value leaves the existing entry instead of clearing it.
  EXPECT_EQ(table[1], "kept");
  // Blanks around the key and "=" are trimmed, and the quotes are removed while the spaces inside
  // them are kept.
  EXPECT_EQ(table[2], "  padded  ");
  EXPECT_EQ(table[160], "last");
  EXPECT_EQ(table.size(), 161u);
  // Zoom entries that are given are used; an empty or missing one gets a percentage name, index 3
  // "1600%" and index 11 "25%", in the same order as ZoomForIndex's values.
  const auto zoom = ZoomNames(ini);
  EXPECT_EQ(zoom[0], "Standard");
  EXPECT_EQ(zoom[3], "1600%");
  EXPECT_EQ(zoom[11], "25%");
}

TEST_F(LanguageFileTest, LegacyAndMissingFilesAreReadOrReported) {
  std::string problem;
  WriteFile(home_ / "old.lng", "[Strings]\n0=Caf\xE9 \x80\n");
  // Text that is not valid UTF-8 is converted to UTF-8, and the report mentions CP1252.
  EXPECT_EQ(ReadLanguageFile(home_ / "old.lng", &problem).ReadString("Strings", "0"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_NE(problem.find("CP1252"), std::string::npos);
  WriteFile(home_ / "ru.lng", "[Font]\nCharSet=Russian\n[Strings]\n0=\xCF\xF0\xE8\xE2\xE5\xF2\n");
  // The [Font] CharSet entry chooses how the other sections are decoded.
  EXPECT_EQ(ReadLanguageFile(home_ / "ru.lng").ReadString("Strings", "0"), "Привет");
  // The explicit length of 16 keeps the embedded zero bytes of this UTF-16 file.
  WriteFile(home_ / "wide.lng", std::string("\xFF\xFE[\0S\0]\0\n\0" "0\0=\0\xE9\0", 16));
  EXPECT_EQ(ReadLanguageFile(home_ / "wide.lng").ReadString("S", "0"), "\xC3\xA9");
  problem.clear();
  // A missing file gives an empty IniFile whose reads return "", and the report names the file.
  const IniFile none = ReadLanguageFile(home_ / "missing.lng", &problem);
  EXPECT_EQ(none.ReadString("Strings", "132"), "");
  EXPECT_NE(problem.find("missing.lng"), std::string::npos);
}

TEST(LanguageFile, ShippedEnglishHasEveryMessageTheProgramUses) {
  // Reads the English file from the source tree, so the test fails if any message the program uses
  // is removed or emptied.
  const IniFile ini = ReadLanguageFile(fs::path(VELTRANE_SOURCE_DIR) / "app" / "English.lng");
  const int used[] = {21,  36,  37,  38,  60,  61,  62,  63,  71,  72,  73,  74,  75,  76,  79,  80,  81,  82,  83,
                      90,  99,  100, 101, 105, 106, 109, 110, 111, 112, 113, 114, 115, 116, 118, 124, 125, 126, 129,
                      130, 131, 132, 140, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159};
  std::vector<std::string> table;
  LoadStringTable(table, 160, ini, "Strings");
  for (int n : used) EXPECT_FALSE(table[n].empty()) << n;
  auto count = [](const std::string& s) {
    size_t c = 0;
    // Moving 2 past each match counts "%s" occurrences without overlap.
    for (size_t p = s.find("%s"); p != std::string::npos; p = s.find("%s", p + 2)) ++c;
    return c;
  };
  EXPECT_LE(count(table[100]), 4u);
  EXPECT_EQ(count(table[38]), 1u);
  EXPECT_EQ(count(table[74]), 1u);
  EXPECT_EQ(table[149].back(), ' ');
  EXPECT_EQ(ZoomNames(ini)[1], "Fit Page");
}

TEST(LanguageText, CharsetsSplittingAndMessageFormats) {
  // Names match without regard to case, and a "_Charset" ending is accepted; empty or unknown
  // names give 1.
  const std::map<std::string, int> charsets = {{"russian", 204}, {"Russian_Charset", 204}, {"", 1}, {"klingon", 1},
                                                {"OEM", 255},     {"ansi", 0},               {"mac", 77}};
  for (const auto& [name, number] : charsets) EXPECT_EQ(CharsetNumber(name), number) << name;

  using Parts = std::vector<std::string>;
  // Parts are kept even when empty. A backslash escapes the separator and double quotes group
  // text. With "||", a trailing separator leaves a final empty part.
  const std::vector<std::pair<std::string, Parts>> splits = {
      {"", {""}},
      {"frmMain.Caption", {"frmMain", "Caption"}},
      {".Caption", {"", "Caption"}},
      {"a.Font.Size", {"a", "Font", "Size"}},
      {"a\\.b.c", {"a.b", "c"}},
      {"\"x.y\".z", {"x.y", "z"}},
      {"one||two||", {"one", "two", ""}},
  };
  for (const auto& [text, parts] : splits)
    EXPECT_EQ(SplitLanguageText(text, text.find("||") != std::string::npos ? "||" : "."), parts) << text;

  // Only %s is replaced, and extra empty arguments add nothing. "%%" gives "%", %d stays as
  // written, a %s with no argument left becomes empty, and a lone "%" stays.
  EXPECT_EQ(FormatMessage("%s: %s%s%s", {"Hot Folder", "Converted: a.doc", "", "", ""}), "Hot Folder: Converted: a.doc");
  EXPECT_EQ(FormatMessage("100%% of %s, %d %s", {"x"}), "100% of x, %d ");
  EXPECT_EQ(FormatMessage("%", {}), "%");
}

// A window as the language file sees it.
class FakeComponent : public LanguageComponent {
 public:
  // Properties the component has and their kinds; any other property reports None.
  std::map<std::string, LanguagePropertyKind> kinds;
  std::map<std::string, std::string> strings;
  std::map<std::string, int> integers;
  std::map<std::string, std::vector<std::string>> lists;
  size_t item_count = 0;
  LanguagePropertyKind KindOf(const std::string& p) const override {
    auto it = kinds.find(p);
    return it == kinds.end() ? LanguagePropertyKind::None : it->second;
  }
  void SetInteger(const std::string& p, int v) override { integers[p] = v; }
  void SetString(const std::string& p, const std::string& v) override { strings[p] = v; }
  void SetLines(const std::string& p, const std::vector<std::string>& l) override { lists[p] = l; }
  // Item text is accepted only below item_count; returning false here is what the apply code meets
  // for a list that is too long.
  bool SetItemText(const std::string& p, size_t i, const std::string& t) override {
    if (i >= item_count) return false;
    lists[p].resize(item_count);
    lists[p][i] = t;
    return true;
  }
};

// Uses its FakeComponent base for the window's own properties; the overrides forward to it,
// because both bases declare the same methods.
class FakeWindow : public FakeComponent, public LanguageWindow {
 public:
  std::map<std::string, FakeComponent> components;
  // -1 marks a setter that was never called.
  int bidi = -1, size = -1, charset = -1, owned_charset = -1;
  std::string font = "built-in";
  std::string WindowName() const override { return "frmMain"; }
  LanguageComponent* FindComponent(const std::string& n) override {
    auto it = components.find(n);
    return it == components.end() ? nullptr : &it->second;
  }
  void SetBiDiMode(int m) override { bidi = m; }
  void SetFontSize(int s) override { size = s; }
  // Only "DejaVu Sans" counts as a screen font.
  bool IsScreenFont(const std::string& n) const override { return n == "DejaVu Sans"; }
  void SetFontName(const std::string& n) override { font = n; }
  void SetFontCharset(int c) override { charset = c; }
  void SetCharsetOfOwnedComponents(int c) override { owned_charset = c; }
  LanguagePropertyKind KindOf(const std::string& p) const override { return FakeComponent::KindOf(p); }
  void SetInteger(const std::string& p, int v) override { FakeComponent::SetInteger(p, v); }
  void SetString(const std::string& p, const std::string& v) override { FakeComponent::SetString(p, v); }
  void SetLines(const std::string& p, const std::vector<std::string>& l) override { FakeComponent::SetLines(p, l); }
  bool SetItemText(const std::string& p, size_t i, const std::string& t) override {
    return FakeComponent::SetItemText(p, i, t);
  }
};

FakeWindow MakeWindow() {
  FakeWindow w;
  w.kinds = {{"Caption", LanguagePropertyKind::String}, {"Width", LanguagePropertyKind::Integer}};
  w.components["btnConvert"].kinds = {{"Caption", LanguagePropertyKind::String}};
  w.components["cbPrint"].kinds = {{"Items", LanguagePropertyKind::StringList}};
  auto& list = w.components["lvJobs"];
  list.kinds = {{"Columns", LanguagePropertyKind::ListColumns}};
  list.item_count = 2;
  return w;
}

TEST(ApplyLanguage, SectionLinesReachTheWindowAndItsComponents) {
  FakeWindow w = MakeWindow();
  // The window's section and component names match without regard to case ("FRMMAIN."), and an
  // empty name before the dot addresses the window itself. An unknown component, an unknown
  // property and ".=" are skipped without an error.
  ApplyLanguage(w, IniFile::FromText("[Font]\nSize=11\nName=DejaVu Sans\nCharSet=russian\nBiDiMode=1\n"
                                     "[frmMain]\n"
                                     "FRMMAIN.Caption=Converter\n"
                                     ".Width=640\n"
                                     "btnConvert.Caption=Convert||now\n"
                                     "btnConvert.Font.Size=30\n"
                                     "cbPrint.Items=All||Odd||Even\n"
                                     "lvJobs.Columns=File||Status\n"
                                     "nobody.Caption=x\n"
                                     "btnConvert.Unknown=x\n"
                                     ".=x\n"));
  EXPECT_EQ(w.bidi, 1);
  EXPECT_EQ(w.size, 11);
  EXPECT_EQ(w.font, "DejaVu Sans");
  EXPECT_EQ(w.charset, 204);
  EXPECT_EQ(w.owned_charset, 204);
  EXPECT_EQ(w.strings["Caption"], "Converter");
  EXPECT_EQ(w.integers["Width"], 640);
  // Only Caption is set on btnConvert; the Font.Size line sets nothing in its records.
  EXPECT_EQ(w.components["btnConvert"].strings, (std::map<std::string, std::string>{{"Caption", "Convert\r\nnow"}}));
  EXPECT_EQ(w.components["cbPrint"].lists["Items"], (std::vector<std::string>{"All", "Odd", "Even"}));
  EXPECT_EQ(w.components["lvJobs"].lists["Columns"], (std::vector<std::string>{"File", "Status"}));
}

TEST(ApplyLanguage, DefaultsWithoutAFileAndErrorsEndTheSection) {
  FakeWindow w = MakeWindow();
  ApplyLanguage(w, IniFile());
  // With no file, bidi becomes 0 and both charsets become 1, while the size and font stay
  // untouched.
  EXPECT_EQ(w.bidi, 0);
  EXPECT_EQ(w.size, -1);
  EXPECT_EQ(w.font, "built-in");
  EXPECT_EQ(w.charset, 1);
  EXPECT_EQ(w.owned_charset, 1);

  FakeWindow bad = MakeWindow();
  // A value that is not a number, given for an integer property, throws and ends the section, so
  // the later Caption line is never applied.
  EXPECT_THROW(ApplyLanguage(bad, IniFile::FromText("[frmMain]\n.Width=wide\n.Caption=after\n")), LanguageApplyError);
  EXPECT_EQ(bad.strings.count("Caption"), 0u);
  // Three columns for a list with two items throws as well.
  EXPECT_THROW(ApplyLanguage(bad, IniFile::FromText("[frmMain]\nlvJobs.Columns=a||b||c\n")), LanguageApplyError);
}

}  // namespace
}  // namespace veltrane::settings
