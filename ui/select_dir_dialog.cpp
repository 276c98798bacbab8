/*
 * Builds the directory picker over a QFileSystemModel that lists only folders and drives in a
 * single-column tree. The constructor selects the last folder or the home folder, and
 * SelectionChanged keeps the path label and the OK button in line with the current tree item.
 * Choice reads the current folder, the filter text and the subfolder flag straight from the
 * widgets, so it reflects whatever is shown when it is called.
 */
#include "ui/select_dir_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/language_adapter.h"
#include "ui/language_widgets.h"

namespace veltrane::ui {

TfrmSelectDir::TfrmSelectDir(QWidget* parent, const FolderChoice& last) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectDir"));
  setWindowTitle(QStringLiteral("Add files of directory"));
  model_ = new QFileSystemModel(this);
  // Files are filtered out and the dot entries hidden, so every node is a folder or a drive.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QDir::rootPath());
  tvFolders = new QTreeView(this);
  tvFolders->setObjectName(QStringLiteral("tvFolders"));
  tvFolders->setModel(model_);
  // Only the name column stays; the model's other columns are hidden.
  for (int c = 1; c < model_->columnCount(); ++c) tvFolders->hideColumn(c);
  tvFolders->header()->hide();
  tvFolders->setMinimumSize(360, 280);
  auto* lblSelect = new QLabel(QStringLiteral("Select directory:"), this);
  lblSelect->setObjectName(QStringLiteral("lblSelect"));
  lblPath = new QLabel(this);
  lblPath->setObjectName(QStringLiteral("lblPath"));
  lblPath->setTextFormat(Qt::PlainText);
  lblPath->setWordWrap(true);
  cbSubFolders = new QCheckBox(QStringLiteral("Include sub folder(s)"), this);
  cbSubFolders->setObjectName(QStringLiteral("cbSubFolders"));
  cbSubFolders->setChecked(last.subfolders);
  cbFilter = new QComboBox(this);
  cbFilter->setObjectName(QStringLiteral("cbFilter"));
  // Editable so the user can type their own comma-separated masks; the first entry combines all
  // the listed types and is the default.
  cbFilter->setEditable(true);
  cbFilter->addItems({QStringLiteral("*.docx,*.doc,*.dot,*.txt,*.rtf,*.wri"), QStringLiteral("*.docx"),
                      QStringLiteral("*.doc"), QStringLiteral("*.dot"), QStringLiteral("*.txt"),
                      QStringLiteral("*.rtf"), QStringLiteral("*.wri")});
  cbFilter->setToolTip(QStringLiteral("Split by comma, support *, and ? wide char"));
  cbFilter->setCurrentIndex(0);
  auto* lblFilter = new QLabel(QStringLiteral("Filter:"), this);
  lblFilter->setObjectName(QStringLiteral("lblFilter"));
  lblFilter->setBuddy(cbFilter);
  buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tvFolders, 1);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(lblSelect);
  pathRow->addWidget(lblPath, 1);
  layout->addLayout(pathRow);
  layout->addWidget(cbSubFolders);
  auto* form = new QFormLayout;
  form->addRow(lblFilter, cbFilter);
  layout->addLayout(form);
  layout->addWidget(buttons);

  connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmSelectDir::SelectionChanged);
  // A remembered folder that no longer exists, or an empty one, falls back to the home folder.
  const QString start = QFileInfo(last.folder).isDir() ? last.folder : QDir::homePath();
  const QModelIndex index = model_->index(start);
  tvFolders->setCurrentIndex(index);
  tvFolders->scrollTo(index);
  // Called once directly so the label and OK state are set even when setting the index emits no
  // change.
  SelectionChanged();
  ApplyLanguageSection(*this, "frmSelectDir");
}

void TfrmSelectDir::SelectionChanged() {
  const QString path = model_->filePath(tvFolders->currentIndex());
  lblPath->setText(path);
  // OK is disabled while no folder is current, since filePath of an invalid index is empty.
  for (auto* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setEnabled(!path.isEmpty());
}

FolderChoice TfrmSelectDir::Choice() const {
  // The filter is the combo box's current text, so a typed mask is returned as entered.
  return {model_->filePath(tvFolders->currentIndex()), cbFilter->currentText(), cbSubFolders->isChecked()};
}

}  // namespace veltrane::ui
