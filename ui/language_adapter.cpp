#include "ui/language_adapter.h"

#include "settings/language.h"

namespace veltrane::ui {

QString FromLanguage(const std::string& text) {
  return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString LangText(int n) { return FromLanguage(settings::LangString(n)); }

}  // namespace veltrane::ui
