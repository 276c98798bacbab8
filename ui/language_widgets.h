#pragma once
// The language file's window sections applied to Qt windows. Components are found by their
// object names; what each publishes:
//   Caption  the text of a button, label, check box, group box or action, a page's tab title,
//            the window title of the window itself
//   Hint     the tool tip
//   Items    the entries of a drop-down list ("||" between entries)
//   Columns  the column captions of a list view
//   other    a text set in code as a dynamic string property of the component (for example a
//            mark's "HintYes"); no other property can be reached from the file
//
//   ApplyLanguageSection(dialog, "frmOption");   // after the window's widgets exist

#include <string>

class QWidget;

namespace veltrane::ui {

// Applies [Font] and the window's section of the language file in use. A line that cannot be
// applied stops the section and is reported in a message box, as a damaged file deserves.
void ApplyLanguageSection(QWidget& window, const std::string& section);

}  // namespace veltrane::ui
