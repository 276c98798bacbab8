/*
 * Lets the user pick a drive for the hand-off folder, shows the folder that
 * convert::HandOffFolderOnDrive derives for it, and on OK creates that folder and writes the
 * hand-off files into it. PrepareHandOffFolderWithPicker tries the default preparation first and
 * shows this dialog only when that fails.
 */
#include "ui/select_folder_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "convert/handoff.h"
#include "ui/language_adapter.h"
#include "ui/language_widgets.h"

namespace veltrane::ui {

TfrmSelectFolder::TfrmSelectFolder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectFolder"));
  setWindowTitle(QStringLiteral("Select Temp Folder"));
  cbDrive = new QComboBox(this);
  cbDrive->setObjectName(QStringLiteral("cbDrive"));
  // Each item carries its drive letter as data, which FolderForSelection reads back instead of
  // parsing the caption.
  for (char d : {'C', 'D', 'E', 'F'}) cbDrive->addItem(QStringLiteral("Drive %1:").arg(QLatin1Char(d)), QChar(d));
  lblFolder = new QLabel(this);
  lblFolder->setObjectName(QStringLiteral("lblFolder"));
  lblFolder->setTextFormat(Qt::PlainText);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbDrive);
  layout->addWidget(lblFolder);
  layout->addWidget(buttons);
  // The label follows every change of drive; the explicit set below covers the first selection.
  connect(cbDrive, &QComboBox::currentIndexChanged, this, [this] { lblFolder->setText(FolderForSelection()); });
  cbDrive->setCurrentIndex(0);
  lblFolder->setText(FolderForSelection());
  ApplyLanguageSection(*this, "frmSelectFolder");
}

QString TfrmSelectFolder::FolderForSelection() const {
  const char drive = cbDrive->currentData().toChar().toLatin1();
  return QString::fromStdString(convert::HandOffFolderOnDrive(drive));
}

// Stays open on failure: an empty folder, a creation error or an exception while writing the files
// shows the same message and returns without accepting, so another drive can be tried.
void TfrmSelectFolder::accept() {
  const std::string folder = FolderForSelection().toStdString();
  std::error_code ec;
  // The comma expression runs create_directories and then tests ec; a folder that already exists
  // is not an error.
  if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
    QMessageBox::information(this, LangText(130), LangText(105));
    return;
  }
  try {
    convert::WriteHandOffFiles(folder);
  } catch (const std::exception&) {
    QMessageBox::information(this, LangText(130), LangText(105));
    return;
  }
  QDialog::accept();
}

// True when the folder was prepared directly or the picker was accepted, which happens only after
// its files were written.
bool PrepareHandOffFolderWithPicker(QWidget* parent) {
  if (convert::PrepareHandOffFolder()) return true;
  TfrmSelectFolder picker(parent);
  return picker.exec() == QDialog::Accepted;
}

}  // namespace veltrane::ui
