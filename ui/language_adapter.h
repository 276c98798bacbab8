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
// A text of a window's section that no widget carries, read as "component.property" (the
// one-argument launch shows the main window's Save As texts without the window); `fallback`
// when the file leaves it out or empty.
QString WindowText(const std::string& section, const std::string& key, const QString& fallback);

}  // namespace veltrane::ui
