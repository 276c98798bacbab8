/*
 * Three small option pages, each copying a few TSecuritySet fields into its controls on Load and
 * back on Store, without saving. The start-up page also records whether the auto-run box was
 * clicked. The bookmark page enables the level list from its box. The time-out page uses a spin
 * box whose fixup clamps the typed text.
 */
#include "ui/option_run_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/security_set.h"
#include "ui/option_controls.h"

namespace veltrane::ui {

OptionStartUpPage::OptionStartUpPage(settings::TSecuritySet& set, QWidget* parent) : QWidget(parent), set_(set) {
  auto_run_ = Named(new QCheckBox(tr("Start Veltrane when I log on"), this), "cbAutoRun");
  // clicked fires only on a user action and not on setChecked in Load, so loading never sets the
  // flag. The flag stays set until ClearAutoRunClicked.
  connect(auto_run_, &QCheckBox::clicked, this, [this] { auto_run_clicked_ = true; });
  types_[0] = Named(new QRadioButton(tr("Open the wizard"), this), "rbWizard");
  types_[1] = Named(new QRadioButton(tr("Open the batch mode"), this), "rbBatchMode");
  types_[2] = Named(new QRadioButton(tr("Open the hot folder mode and start watching"), this), "rbHotFolderMode");
  auto* column = new QVBoxLayout(this);
  column->addWidget(auto_run_);
  for (QRadioButton* b : types_) column->addWidget(b);
  column->addStretch();
}

void OptionStartUpPage::Load() {
  auto_run_->setChecked(set_.hAutoRun);
  // A stored type outside 0..2 selects the wizard button, so one button is checked after loading.
  types_[set_.hAutoRuntype >= 0 && set_.hAutoRuntype <= 2 ? set_.hAutoRuntype : 0]->setChecked(true);
}

void OptionStartUpPage::Store() {
  set_.hAutoRun = auto_run_->isChecked();
  // The radio buttons are exclusive, so at most one index matches. If none is checked, the stored
  // type stays as it was.
  for (int i = 0; i < 3; ++i)
    if (types_[i]->isChecked()) set_.hAutoRuntype = i;
}

OptionBookmarkPage::OptionBookmarkPage(settings::TSecuritySet& set, QWidget* parent) : QWidget(parent), set_(set) {
  on_ = Named(new QCheckBox(tr("Create bookmarks from the document's headings"), this), "cbBookmark");
  // Index i stands for level i+1, which is why Load accepts only indexes 0..8.
  level_ = NamedList("cmbBookmarkLevel", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, this);
  level_label_ = NamedLabel("lblBookmarkLevel", tr("Max TOC Outline Level:"), level_, this);
  auto* row = new QHBoxLayout;
  row->addWidget(level_label_);
  row->addWidget(level_);
  row->addStretch();
  auto* column = new QVBoxLayout(this);
  column->addWidget(on_);
  column->addLayout(row);
  column->addStretch();
  connect(on_, &QCheckBox::toggled, this, &OptionBookmarkPage::UpdateEnabling);
}

void OptionBookmarkPage::UpdateEnabling() {
  level_label_->setEnabled(on_->isChecked());
  level_->setEnabled(on_->isChecked());
}

void OptionBookmarkPage::Load() {
  on_->setChecked(set_.hBookmarkEanbled);
  level_->setCurrentIndex(set_.hBookmarkLevel >= 0 && set_.hBookmarkLevel <= 8 ? set_.hBookmarkLevel : 0);
  // This comes after setChecked because toggled does not fire when the box already had that state.
  UpdateEnabling();
}

void OptionBookmarkPage::Store() {
  set_.hBookmarkEanbled = on_->isChecked();
  set_.hBookmarkLevel = level_->currentIndex();
}

TimeoutSpinBox::TimeoutSpinBox(QWidget* parent) : QSpinBox(parent) {
  setRange(60, 3600);
  setSuffix(QString());
}

void TimeoutSpinBox::fixup(QString& input) const {
  bool ok = false;
  const int value = input.trimmed().toInt(&ok);
  // Example: "5000" becomes "3600", "30" becomes "60", and empty text becomes "60".
  input = QString::number(ok ? std::clamp(value, minimum(), maximum()) : minimum());
}

OptionTimeoutPage::OptionTimeoutPage(settings::TSecuritySet& set, QWidget* parent) : QWidget(parent), set_(set) {
  timeout_ = Named(new TimeoutSpinBox(this), "edtTimeout");
  KeyFilter::Install(timeout_, QStringLiteral("0123456789"), false);
  auto* row = new QHBoxLayout;
  row->addWidget(NamedLabel("lblTimeout", tr("Time&out:"), timeout_, this));
  row->addWidget(timeout_);
  row->addWidget(NamedLabel("lblSeconds", tr("seconds"), nullptr, this));
  row->addStretch();
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addStretch();
}

void OptionTimeoutPage::Load() { timeout_->setValue(set_.hTimeout); }

void OptionTimeoutPage::Store() {
  // interpretText takes in text still being typed, so a value not yet committed by leaving the box
  // is stored.
  timeout_->interpretText();
  set_.hTimeout = timeout_->value();
}

}  // namespace veltrane::ui
