/*
 * Edits the viewer options of TMergeSetting. Load puts the page mode, magnification index, opening
 * page and six window flags into the controls, and Store reads them back without saving. The
 * magnification list starts empty and is filled by SetZoomNames, so it must be filled before Load
 * for a stored index to be shown. FixOpenPage keeps the opening page a positive number, both on
 * leaving the box and again in Store.
 */
#include "ui/option_viewer_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "settings/merge_setting.h"
#include "ui/option_controls.h"

namespace veltrane::ui {

OptionViewerPage::OptionViewerPage(settings::TMergeSetting& merge, QWidget* parent) : QWidget(parent), merge_(merge) {
  page_mode_ = NamedList("cmbPageMode", {tr("Page only"), tr("Show the bookmark panel"), tr("Show the thumbnail panel")},
                         this);
  zoom_ = Named(new QComboBox(this), "cmbOpenZoom");
  open_page_ = Named(new QLineEdit(this), "edtOpenPage");
  KeyFilter::Install(open_page_, QStringLiteral("0123456789"), false);
  connect(open_page_, &QLineEdit::editingFinished, this, &OptionViewerPage::FixOpenPage);
  fit_ = Named(new QCheckBox(tr("Fit Window"), this), "cbFitWindow");
  center_ = Named(new QCheckBox(tr("Center Window"), this), "cbCenterWindow");
  full_screen_ = Named(new QCheckBox(tr("Full Screen"), this), "cbFullScreen");
  hide_menu_ = Named(new QCheckBox(tr("Hide Menu Bar"), this), "cbHideMenuBar");
  hide_tools_ = Named(new QCheckBox(tr("Hide Tool Bars"), this), "cbHideToolBars");
  hide_controls_ = Named(new QCheckBox(tr("Hide Window Controls"), this), "cbHideWindowControls");

  auto* form = new QFormLayout;
  form->addRow(NamedLabel("lblPageMode", tr("Show:"), page_mode_, this), page_mode_);
  form->addRow(NamedLabel("lblOpenZoom", tr("Magnification:"), zoom_, this), zoom_);
  form->addRow(NamedLabel("lblOpenPage", tr("Open to page number:"), open_page_, this), open_page_);
  auto* boxes = new QGridLayout;
  boxes->addWidget(fit_, 0, 0);
  boxes->addWidget(center_, 1, 0);
  boxes->addWidget(full_screen_, 2, 0);
  boxes->addWidget(hide_menu_, 0, 1);
  boxes->addWidget(hide_tools_, 1, 1);
  boxes->addWidget(hide_controls_, 2, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(boxes);
  column->addStretch();
}

void OptionViewerPage::SetZoomNames(const QStringList& names) {
  // The chosen index is kept across a refill. An index the new list lacks leaves nothing selected,
  // which Store turns into 0.
  const int current = zoom_->currentIndex();
  zoom_->clear();
  zoom_->addItems(names);
  zoom_->setCurrentIndex(current);
}

void OptionViewerPage::FixOpenPage() {
  bool ok = false;
  // Example: "" and "0" become "1", while "12" stays. toInt also fails on text too large for an
  // int, which likewise becomes "1".
  const int page = open_page_->text().toInt(&ok);
  if (!ok || page <= 0) open_page_->setText(QStringLiteral("1"));
}

void OptionViewerPage::Load() {
  page_mode_->setCurrentIndex(merge_.olPageMode >= 0 && merge_.olPageMode <= 2 ? merge_.olPageMode : 0);
  // Unlike the other lists, this bound is the live item count, since the names come from
  // SetZoomNames.
  zoom_->setCurrentIndex(merge_.olOpenZoom >= 0 && merge_.olOpenZoom < zoom_->count() ? merge_.olOpenZoom : 0);
  open_page_->setText(QString::number(merge_.olOpenPage));
  fit_->setChecked(merge_.olFitWindowToPage);
  center_->setChecked(merge_.olCenterWindow);
  full_screen_->setChecked(merge_.olFullScreen);
  hide_menu_->setChecked(merge_.olHidemenubar);
  hide_tools_->setChecked(merge_.olHidetoolbar);
  hide_controls_->setChecked(merge_.olHideWindowUI);
}

void OptionViewerPage::Store() {
  // This runs first so that toInt below never sees empty or zero text, even if the box was not
  // left before storing.
  FixOpenPage();
  merge_.olPageMode = page_mode_->currentIndex();
  // A current index of -1, meaning nothing is selected, is stored as 0.
  merge_.olOpenZoom = std::max(0, zoom_->currentIndex());
  merge_.olOpenPage = open_page_->text().toInt();
  merge_.olFitWindowToPage = fit_->isChecked();
  merge_.olCenterWindow = center_->isChecked();
  merge_.olFullScreen = full_screen_->isChecked();
  merge_.olHidemenubar = hide_menu_->isChecked();
  merge_.olHidetoolbar = hide_tools_->isChecked();
  merge_.olHideWindowUI = hide_controls_->isChecked();
}

}  // namespace veltrane::ui
