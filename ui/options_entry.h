#pragma once
// Opening the options dialog from any window: the dialog is created on first need and kept until
// the program ends, so that a cancelled page keeps its edits for the next OK.

class QWidget;

namespace veltrane::ui {

// Shows the options dialog modally with page `tab` in front (-1: as it was last shown).
void ShowOptionsDialog(QWidget* parent, int tab = -1);

}  // namespace veltrane::ui
