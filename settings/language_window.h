#pragma once
// Applying a language file's section to a window. The windows implement the two small
// interfaces below; nothing here knows the window library.
//
//   [frmMain]
//   frmMain.Caption=Veltrane        ; or ".Caption=": the window itself
//   btnConvert.Caption=Convert||now ; "||" is a line break
//   lvJobs.Columns=File||Status     ; column captions in order

#include <stdexcept>
#include <string>
#include <vector>

#include "settings/ini_file.h"

namespace veltrane::settings {

// What a component publishes for the language file.
enum class LanguagePropertyKind { None, Integer, String, StringList, ListColumns, TreeNodes };

class LanguageComponent {
 public:
  virtual ~LanguageComponent() = default;
  virtual LanguagePropertyKind KindOf(const std::string& property) const = 0;
  virtual void SetInteger(const std::string& property, int value) = 0;
  virtual void SetString(const std::string& property, const std::string& value) = 0;
  virtual void SetLines(const std::string& property, const std::vector<std::string>& lines) = 0;
  // Caption of column / text of node `index`; false when there is no such column or node.
  virtual bool SetItemText(const std::string& property, size_t index, const std::string& text) = 0;
};

class LanguageWindow : public LanguageComponent {
 public:
  virtual std::string WindowName() const = 0;  // the section name, e.g. "frmMain"
  // A component owned by the window, by name; nullptr when there is none.
  virtual LanguageComponent* FindComponent(const std::string& name) = 0;
  // 0 left to right, 1 right to left, 2 right to left without alignment, 3 right-to-left reading
  // only; for the application and the window.
  virtual void SetBiDiMode(int mode) = 0;
  virtual void SetFontSize(int size) = 0;
  virtual bool IsScreenFont(const std::string& name) const = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontCharset(int charset) = 0;
  // Gives the charset to every owned component with a font, recursively.
  virtual void SetCharsetOfOwnedComponents(int charset) = 0;
};

// A line of the section that cannot be applied (a number that is not one, an index beyond the
// columns or nodes). It ends the application of the section; the window shows the message.
class LanguageApplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "||" becomes CR LF.
std::string ExpandLineBreaks(const std::string& text);

// The standard character-set number of a name ("russian" and "RUSSIAN_CHARSET" give 204);
// 1 (DEFAULT_CHARSET) for an empty or unknown name.
int CharsetNumber(const std::string& name);

// Splits at the separator outside double quotes; a backslash takes the next character literally,
// quotes are dropped. An empty text gives one empty part.
std::vector<std::string> SplitLanguageText(const std::string& text, const std::string& separator);

// The whole algorithm: [Font], then the window's section, then the charset of the components.
void ApplyLanguage(LanguageWindow& window, const IniFile& ini);

}  // namespace veltrane::settings
