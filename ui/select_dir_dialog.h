#pragma once
// "Add files of directory" (`TfrmSelectDir`): a folder tree, "Include sub folder(s)" and the
// "Filter:" masks. The main window remembers the answer for the next time.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace veltrane::ui {

struct FolderChoice {
  QString folder;
  QString filter;
  bool subfolders = false;
};

class TfrmSelectDir : public QDialog {
  Q_OBJECT
 public:
  // Selects `last.folder` when it exists and takes its subfolder flag; the filter starts at the
  // first entry.
  TfrmSelectDir(QWidget* parent, const FolderChoice& last);
  FolderChoice Choice() const;

  QTreeView* tvFolders;
  QLabel* lblPath;
  QCheckBox* cbSubFolders;
  QComboBox* cbFilter;
  QDialogButtonBox* buttons;

 private:
  void SelectionChanged();
  QFileSystemModel* model_;
};

}  // namespace veltrane::ui
