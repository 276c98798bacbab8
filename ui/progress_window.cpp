/*
 * Builds the non-modal progress dialog from two plain-text labels, a bar and a cancel button, then
 * applies its language section to the named widgets. Owners drive it through the setters; the
 * button and reject only emit CancelClicked and never close the dialog themselves.
 */
#include "ui/progress_window.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/language_adapter.h"
#include "ui/language_widgets.h"

namespace veltrane::ui {

TfrmAddDirProgressing::TfrmAddDirProgressing(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmAddDirProgressing"));
  setWindowTitle(QStringLiteral("Please wait"));
  setModal(false);
  labelFile = new QLabel(this);
  labelFile->setObjectName(QStringLiteral("labelFile"));
  labelFile->setTextFormat(Qt::PlainText);
  // Long paths are elided by the label's width, never widen the window beyond the screen.
  labelFile->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 60);
  // Ignored lets the label shrink below its text's width, so long paths cannot widen the window;
  // the minimum keeps about 60 average characters visible.
  labelFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  labelCounter = new QLabel(this);
  labelCounter->setObjectName(QStringLiteral("labelCounter"));
  labelCounter->setTextFormat(Qt::PlainText);
  labelCounter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("ProgressBar1"));
  bar->setTextVisible(false);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labelFile);
  layout->addWidget(labelCounter);
  layout->addWidget(bar);
  layout->addWidget(buttons);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmAddDirProgressing::CancelClicked);
  ApplyLanguageSection(*this, "frmAddDirProgressing");
}

void TfrmAddDirProgressing::SetFileText(const QString& text) {
  // Elides to the label's width, or to 300 pixels when it is narrower, e.g. before the dialog is
  // first laid out; the full path stays in the tooltip.
  labelFile->setText(labelFile->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(labelFile->width(), 300)));
  labelFile->setToolTip(text);
}

void TfrmAddDirProgressing::SetCounterText(const QString& text) { labelCounter->setText(text); }

void TfrmAddDirProgressing::SetProgress(int done, int total) {
  bar->setRange(0, total);
  // With total 0 the range is 0 to 0, which Qt draws as a busy bar, and done is ignored.
  bar->setValue(total ? done : 0);
}

void TfrmAddDirProgressing::EnableCancel(bool enabled) { btnCancel->setEnabled(enabled); }

void TfrmAddDirProgressing::reject() {
  // With cancel disabled, Escape and the close box do nothing; the dialog closes only when its
  // owner closes it.
  if (btnCancel->isEnabled()) emit CancelClicked();
}

}  // namespace veltrane::ui
