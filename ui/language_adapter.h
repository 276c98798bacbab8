#pragma once
// Language-file texts for Qt widgets.
//
//   box.setText(LangText(131));

#include <QString>
#include <string>

namespace veltrane::ui {

// Message n of the language file; its line breaks ("||" in the file) become Qt line breaks.
QString LangText(int n);
QString FromLanguage(const std::string& text);

}  // namespace veltrane::ui
