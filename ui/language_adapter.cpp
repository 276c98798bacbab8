/*
 * Turns language-file texts into QStrings: numbered messages and window-section keys are read
 * through the settings layer, decoded as UTF-8, and CRLF becomes "\n".
 */
#include "ui/language_adapter.h"

#include "settings/language.h"
#include "settings/language_window.h"

namespace veltrane::ui {

QString FromLanguage(const std::string& text) {
  return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString LangText(int n) { return FromLanguage(settings::LangString(n)); }

QString WindowText(const std::string& section, const std::string& key, const QString& fallback) {
  const std::string value = settings::LanguageIni().ReadString(section, key);
  // An empty value counts as absent, so the fallback wins.
  return value.empty() ? fallback : FromLanguage(settings::ExpandLineBreaks(value));
}

}  // namespace veltrane::ui
