#pragma once
// "Select Temp Folder" (`TfrmSelectFolder`): where the virtual printer's hand-off folder goes
// when no drive has one yet. OK creates it and writes the hand-off files; a drive where it
// cannot be created is refused and the dialog stays open.

#include <QDialog>

class QComboBox;
class QLabel;

namespace veltrane::ui {

class TfrmSelectFolder : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectFolder(QWidget* parent);
  // The hand-off folder the selected drive gives (empty when the drive is not mapped).
  QString FolderForSelection() const;

  QComboBox* cbDrive;
  QLabel* lblFolder;

 protected:
  void accept() override;
};

// Prepares the hand-off folder; when none exists, asks for a drive. False when the user
// cancelled (the program then ends).
bool PrepareHandOffFolderWithPicker(QWidget* parent);

}  // namespace veltrane::ui
