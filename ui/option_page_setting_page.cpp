/*
 * Options page that edits the page-setup fields of a TSecuritySet held by reference. Load copies
 * the stored indexes and distances into the controls, replacing out-of-range list indexes with the
 * first item, and then updates enabling. Store puts the range in order and writes every control
 * back; it does not save the registry itself. The apply box enables or disables every settings
 * control. Each from/to edit is paired with an arrow spin box, and the two are kept in step in
 * both directions.
 */
#include "ui/option_page_setting_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "settings/security_set.h"
#include "ui/option_controls.h"

namespace veltrane::ui {
namespace {

QSpinBox* Distance(const char* name, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), name);
  // Distances range from 0 to 9999; a loaded value outside that range is clamped by the spin box.
  spin->setRange(0, 9999);
  return spin;
}

// The up-down arrows beside a range edit.
QSpinBox* Arrows(const char* name, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), name);
  // Arrows cover 1..20000 and are square, because their width is set to their height. They take no
  // focus, so typing stays in the edit.
  spin->setRange(1, 20000);
  spin->setFixedWidth(spin->sizeHint().height());
  spin->setFocusPolicy(Qt::NoFocus);
  return spin;
}

// An index outside the list, including a negative one, selects the first item.
void SetIndex(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0); }

}  // namespace

OptionPageSettingPage::OptionPageSettingPage(settings::TSecuritySet& set, QWidget* parent)
    : QWidget(parent), set_(set) {
  apply_ = Named(new QCheckBox(tr("&Apply Page Setting"), this), "cbApplyPageSetting");
  auto* range_group = Named(new QGroupBox(tr("Page range"), this), "gbPageRange");
  all_pages_ = Named(new QRadioButton(tr("A&ll pages"), range_group), "rbAllPages");
  range_ = Named(new QRadioButton(tr("Range(&X)"), range_group), "rbRange");
  from_ = Named(new QLineEdit(range_group), "edtFrom");
  to_ = Named(new QLineEdit(range_group), "edtTo");
  from_spin_ = Arrows("updFrom", range_group);
  to_spin_ = Arrows("updTo", range_group);
  from_label_ = NamedLabel("lblFrom", tr("Fro&m"), from_, range_group);
  to_label_ = NamedLabel("lblTo", tr("T&o"), to_, range_group);
  for (auto [edit, spin] : {std::pair{from_, from_spin_}, std::pair{to_, to_spin_}}) {
    // The bindings are captured by init-capture, because structured bindings cannot be captured by
    // name before C++20.
    connect(edit, &QLineEdit::textChanged, this, [this, edit = edit, spin = spin] {
      // KeepDigits may rewrite the text with the edit's signals blocked, so the rewrite does not
      // re-enter this handler.
      KeepDigits(edit);
      bool ok = false;
      const int v = edit->text().toInt(&ok);
      if (ok) {
        // The spin box's signal is blocked so that this update does not echo back into the edit. A
        // typed 30000 leaves the spin at 20000 while the edit keeps 30000.
        QSignalBlocker block(spin);
        spin->setValue(v);
      }
    });
    // The setText here fires the edit's textChanged, which sets the spin under a blocker, so the
    // exchange ends after one round.
    connect(spin, &QSpinBox::valueChanged, edit, [edit = edit](int v) { edit->setText(QString::number(v)); });
    // Leaving either edit reorders the range.
    connect(edit, &QLineEdit::editingFinished, this, &OptionPageSettingPage::SortRange);
  }
  auto* range_grid = new QGridLayout(range_group);
  range_grid->addWidget(all_pages_, 0, 0, 1, 4);
  range_grid->addWidget(range_, 1, 0, 1, 4);
  range_grid->addWidget(from_label_, 2, 0);
  range_grid->addWidget(from_, 2, 1);
  range_grid->addWidget(from_spin_, 2, 2);
  range_grid->addWidget(to_label_, 3, 0);
  range_grid->addWidget(to_, 3, 1);
  range_grid->addWidget(to_spin_, 3, 2);

  auto* orientation_group = Named(new QGroupBox(tr("Orientation"), this), "gbOrientation");
  portrait_ = Named(new QRadioButton(tr("Por&trait"), orientation_group), "rbPortrait");
  landscape_ = Named(new QRadioButton(tr("Lan&dscape"), orientation_group), "rbLandscape");
  auto* orientation_row = new QHBoxLayout(orientation_group);
  orientation_row->addWidget(portrait_);
  orientation_row->addWidget(landscape_);

  print_what_ = NamedList("cmbPrintWhat",
                          {tr("DocumentContent"), tr("Properties"), tr("Comments"), tr("Styles"), tr("AutoTextEntries"),
                           tr("KeyAssignments"), tr("Envelope")},
                          this);
  print_ = NamedList("cmbPrint", {tr("All pages in range"), tr("Odd Pages Only"), tr("Even Pages Only")}, this);
  paper_size_ = NamedList("cmbPaperSize",
                          {tr("Letter"), tr("Tabloid"), tr("Ledger"), tr("Legal"), tr("Statement"), tr("Excutive"),
                           tr("A3"), tr("A4"), tr("A5"), tr("US Standard Fanfold")},
                          this);
  paper_width_ = Distance("edtPaperWidth", this);
  paper_height_ = Distance("edtPaperHeight", this);
  const QStringList sources = {tr("PrinterDefaultBin"), tr("OnlyBin"),         tr("LowerBin"),
                               tr("MiddleBin"),         tr("ManualFeed"),      tr("EnvelopeFeed"),
                               tr("ManualEnvelopeFeed"), tr("AutomaticSheetFeed"), tr("TractorFeed"),
                               tr("SmallFormatBin"),    tr("LargeFormatBin"),  tr("LargeCapacityBin"),
                               tr("PaperCassette"),     tr("FormSource")};
  first_source_ = NamedList("cmbFirstPage", sources, this);
  other_source_ = NamedList("cmbOtherPages", sources, this);
  section_start_ = NamedList("cmbSectionStart", {tr("Contiunous"), tr("New column"), tr("Even page"), tr("Odd page")}, this);
  vertical_alignment_ = NamedList("cmbVerticalAlignment", {tr("Top"), tr("Center"), tr("Justified"), tr("Bottom")}, this);
  suppress_endnotes_ = Named(new QCheckBox(tr("Suppress endnotes"), this), "cbSuppressEndnotes");
  odd_even_ = Named(new QCheckBox(tr("Different odd and even"), this), "cbDifferentOddAndEven");
  first_page_ = Named(new QCheckBox(tr("Different first page"), this), "cbDifferentFirstPage");
  header_ = Distance("edtHeader", this);
  footer_ = Distance("edtFooter", this);
  margin_top_ = Distance("edtPageMarginTop", this);
  margin_left_ = Distance("edtPageMarginLeft", this);
  margin_right_ = Distance("edtPageMarginRight", this);
  margin_bottom_ = Distance("edtPageMarginBottom", this);
  gutter_ = Distance("edtGutter", this);
  gutter_position_ = NamedList("cmbGutterPosition", {tr("Left"), tr("Top")}, this);

  auto* print_form = new QFormLayout;
  print_form->addRow(NamedLabel("lblPrintWhat", tr("Print w&hat:"), print_what_, this), print_what_);
  print_form->addRow(NamedLabel("lblPrint", tr("P&rint:"), print_, this), print_);
  print_form->addRow(NamedLabel("lblPaperSize", tr("Paper &size:"), paper_size_, this), paper_size_);
  print_form->addRow(NamedLabel("lblPaperWidth", tr("Paper width:"), paper_width_, this), paper_width_);
  print_form->addRow(NamedLabel("lblPaperHeight", tr("Paper height:"), paper_height_, this), paper_height_);
  print_form->addRow(NamedLabel("lblFirstPage", tr("First page:"), first_source_, this), first_source_);
  print_form->addRow(NamedLabel("lblOtherPages", tr("Other pages:"), other_source_, this), other_source_);
  print_form->addRow(NamedLabel("lblSectionStart", tr("Section start:"), section_start_, this), section_start_);
  print_form->addRow(NamedLabel("lblVerticalAlignment", tr("Vertical alignment:"), vertical_alignment_, this),
                     vertical_alignment_);
  auto* margins_form = new QFormLayout;
  margins_form->addRow(NamedLabel("lblPageMarginTop", tr("Top:"), margin_top_, this), margin_top_);
  margins_form->addRow(NamedLabel("lblPageMarginLeft", tr("Left:"), margin_left_, this), margin_left_);
  margins_form->addRow(NamedLabel("lblPageMarginRight", tr("Right:"), margin_right_, this), margin_right_);
  margins_form->addRow(NamedLabel("lblPageMarginBottom", tr("Bottom:"), margin_bottom_, this), margin_bottom_);
  margins_form->addRow(NamedLabel("lblGutter", tr("Gutter:"), gutter_, this), gutter_);
  margins_form->addRow(NamedLabel("lblGutterPosition", tr("Gutter position:"), gutter_position_, this), gutter_position_);
  margins_form->addRow(NamedLabel("lblHeader", tr("Header:"), header_, this), header_);
  margins_form->addRow(NamedLabel("lblFooter", tr("Footer:"), footer_, this), footer_);
  auto* left = new QVBoxLayout;
  left->addWidget(range_group);
  left->addWidget(orientation_group);
  left->addWidget(suppress_endnotes_);
  left->addWidget(odd_even_);
  left->addWidget(first_page_);
  left->addStretch();
  auto* grid = new QHBoxLayout;
  grid->addLayout(left);
  grid->addLayout(print_form);
  grid->addLayout(margins_form);
  auto* column = new QVBoxLayout(this);
  column->addWidget(apply_);
  column->addLayout(grid, 1);

  // Every widget in the two forms is collected, labels as well as fields. UpdateEnabling then
  // handles the range edits separately.
  settings_controls_ = {range_group, orientation_group, suppress_endnotes_, odd_even_, first_page_};
  for (QLayout* form : {static_cast<QLayout*>(print_form), static_cast<QLayout*>(margins_form)})
    for (int i = 0; i < form->count(); ++i)
      if (QWidget* w = form->itemAt(i)->widget()) settings_controls_.push_back(w);
  connect(apply_, &QCheckBox::toggled, this, &OptionPageSettingPage::UpdateEnabling);
  connect(range_, &QRadioButton::toggled, this, &OptionPageSettingPage::UpdateEnabling);
}

void OptionPageSettingPage::KeepDigits(QLineEdit* edit) {
  QString digits;
  for (QChar c : edit->text())
    if (c.isDigit() && c.unicode() < 128) digits += c;
  // Clean text clears any earlier tooltip.
  if (digits == edit->text()) {
    edit->setToolTip(QString());
    return;
  }
  QSignalBlocker block(edit);
  edit->setText(digits);
  // The tooltip tells the user that characters were removed.
  edit->setToolTip(QStringLiteral("char is not allow"));
}

void OptionPageSettingPage::SortRange() {
  bool from_ok = false, to_ok = false;
  int from = from_->text().toInt(&from_ok);
  int to = to_->text().toInt(&to_ok);
  // If either edit does not parse (for example, it is empty), both are reset to 1..100.
  if (!from_ok || !to_ok) {
    from = 1;
    to = 100;
  }
  // From 50 and To 7 become 7 and 50.
  if (from > to) std::swap(from, to);
  // These setText calls fire textChanged, which brings the arrow spins into line.
  from_->setText(QString::number(from));
  to_->setText(QString::number(to));
}

void OptionPageSettingPage::UpdateEnabling() {
  const bool on = apply_->isChecked();
  for (QWidget* w : settings_controls_) w->setEnabled(on);
  const bool range = on && range_->isChecked();
  // The range controls run after the loop and override it: they are enabled only when Apply and
  // Range are both checked.
  for (QWidget* w : {static_cast<QWidget*>(from_), static_cast<QWidget*>(to_), static_cast<QWidget*>(from_spin_),
                     static_cast<QWidget*>(to_spin_), from_label_, to_label_})
    w->setEnabled(range);
}

void OptionPageSettingPage::Load() {
  apply_->setChecked(set_.hifPagerange);
  (set_.hPagerange ? range_ : all_pages_)->setChecked(true);
  from_->setText(QString::number(set_.hPrintFrom));
  to_->setText(QString::number(set_.hPrintTo));
  (set_.hOrientation == 0 ? landscape_ : portrait_)->setChecked(true);
  SetIndex(print_what_, set_.hMulitplepages);
  SetIndex(print_, set_.hPrint);
  SetIndex(paper_size_, set_.hPapersize);
  paper_width_->setValue(set_.hPaperwidth);
  paper_height_->setValue(set_.hPaperHeight);
  SetIndex(first_source_, set_.hFirstpage);
  SetIndex(other_source_, set_.hOtherpage);
  SetIndex(section_start_, set_.hSectionstart);
  SetIndex(vertical_alignment_, set_.hVerticalalignment);
  suppress_endnotes_->setChecked(set_.hSuppressendnotes);
  odd_even_->setChecked(set_.hDifferentoddandeven);
  first_page_->setChecked(set_.hDifferentfirstpage);
  header_->setValue(set_.hHeader);
  footer_->setValue(set_.hFooter);
  margin_top_->setValue(set_.hmargtop);
  margin_left_->setValue(set_.hmargleft);
  margin_right_->setValue(set_.hmargright);
  margin_bottom_->setValue(set_.hmargbottom);
  gutter_->setValue(set_.hGutter);
  SetIndex(gutter_position_, set_.hGutterPostion);
  // Called directly, because setChecked emits no toggled signal when the value does not change.
  UpdateEnabling();
}

void OptionPageSettingPage::Store() {
  // Ordering runs first, so the stored From is never above To; edits that do not parse are stored
  // as 1 and 100.
  SortRange();
  set_.hifPagerange = apply_->isChecked();
  set_.hPagerange = range_->isChecked();
  set_.hPrintFrom = from_->text().toInt();
  set_.hPrintTo = to_->text().toInt();
  // Landscape is stored as 0 and portrait as 1, matching Load.
  set_.hOrientation = landscape_->isChecked() ? 0 : 1;
  set_.hMulitplepages = print_what_->currentIndex();
  set_.hPrint = print_->currentIndex();
  set_.hPapersize = paper_size_->currentIndex();
  set_.hPaperwidth = paper_width_->value();
  set_.hPaperHeight = paper_height_->value();
  set_.hFirstpage = first_source_->currentIndex();
  set_.hOtherpage = other_source_->currentIndex();
  set_.hSectionstart = section_start_->currentIndex();
  set_.hVerticalalignment = vertical_alignment_->currentIndex();
  set_.hSuppressendnotes = suppress_endnotes_->isChecked();
  set_.hDifferentoddandeven = odd_even_->isChecked();
  set_.hDifferentfirstpage = first_page_->isChecked();
  set_.hHeader = header_->value();
  set_.hFooter = footer_->value();
  set_.hmargtop = margin_top_->value();
  set_.hmargleft = margin_left_->value();
  set_.hmargright = margin_right_->value();
  set_.hmargbottom = margin_bottom_->value();
  set_.hGutter = gutter_->value();
  set_.hGutterPostion = gutter_position_->currentIndex();
}

}  // namespace veltrane::ui
