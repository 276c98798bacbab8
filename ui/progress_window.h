#pragma once
// The progress window of a run and of a long folder scan (`TfrmAddDirProgressing`): a caption,
// the file label, the counter label, a bar and "&Cancel". It stays above the main window and
// does not block it; Cancel only reports, the owner decides what stops.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace veltrane::ui {

class TfrmAddDirProgressing : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAddDirProgressing(QWidget* parent);

  void SetFileText(const QString& text);
  void SetCounterText(const QString& text);
  // `total` 0 shows a busy bar.
  void SetProgress(int done, int total);
  void EnableCancel(bool enabled);

  QLabel* labelFile;
  QLabel* labelCounter;
  QProgressBar* bar;
  QPushButton* btnCancel;

 signals:
  void CancelClicked();

 protected:
  void reject() override;  // Escape and the title bar's close ask to cancel, as the button does
};

}  // namespace veltrane::ui
