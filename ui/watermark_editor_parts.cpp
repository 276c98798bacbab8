/*
 * Builds the controls the watermark editors share. DistanceEdit and MarginsGroup pair a line edit
 * with an arrows-only spin: a click writes the spin's value into the edit and emits changed,
 * filling from settings blocks the spins, and the edit's text is what is read back. Key filters
 * admit digits and, by unit and percentage mode, a point. MarginsGroup checks a margin against its
 * opposite after each key release or spin click.
 */
#include "ui/watermark_editor_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/option_controls.h"
#include "ui/watermark_units.h"
#include "watermark/watermark_settings.h"

namespace veltrane::ui {

// Width set to the height leaves room for little more than the arrows; with no focus, Tab and
// clicks keep focus on the edit beside it.
QSpinBox* ArrowsSpin(const char* name, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setFixedWidth(spin->sizeHint().height());
  spin->setFocusPolicy(Qt::NoFocus);
  return spin;
}

void EditorWarning(QWidget* parent, const std::string& text) {
  QMessageBox::warning(parent, QStringLiteral("Warnning"), Qs(text));
}

// Returning true drops the key. point_allowed_ is asked at each key, so a change of unit or
// percentage mode applies at once; a key whose text holds any other character is dropped whole.
bool DistanceKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const QString t = static_cast<QKeyEvent*>(event)->text();
  // Keys without text and control characters (backspace, Enter, Esc) pass.
  if (t.isEmpty() || !t.at(0).isPrint()) return false;
  auto* edit = qobject_cast<QLineEdit*>(watched);
  // A shown value may be longer than what may be typed ("25.44").
  if (max_chars_ > 0 && edit && edit->text().size() >= max_chars_ && !edit->hasSelectedText()) return true;
  const bool point = point_allowed_();
  for (QChar c : t)
    if (!(c.isDigit() || (c == '.' && point))) return true;
  return false;
}

// For the text editor, the two top_right groups fill row 0, columns 0 and 1; the two right groups
// take rows 1 and 2 across both; row 3 stretches; the preview sits in column 2 spanning rows 0 to
// 3.
void LayOutEditor(QDialog* dialog, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> top_right,
                  std::initializer_list<QWidget*> right, QWidget* preview, QWidget* buttons) {
  auto* left_column = new QVBoxLayout;
  for (QWidget* w : left) left_column->addWidget(w);
  left_column->addStretch(1);
  auto* right_grid = new QGridLayout;
  const int across = static_cast<int>(top_right.size());
  int column = 0, row = 1;
  for (QWidget* w : top_right) right_grid->addWidget(w, 0, column++);
  for (QWidget* w : right) right_grid->addWidget(w, row++, 0, 1, across);
  right_grid->setRowStretch(row, 1);
  right_grid->addWidget(preview, 0, across, row + 1, 1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left_column);
  columns->addLayout(right_grid);
  auto* window = new QVBoxLayout(dialog);
  window->addLayout(columns);
  window->addWidget(buttons);
}

// The button signals reach QDialog::accept and reject through virtual dispatch, so an override
// such as TfrmTextSet::accept can keep the dialog open.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton** ok) {
  auto* buttons = new QDialogButtonBox(dialog);
  *ok = Named(buttons->addButton(QDialog::tr("&OK"), QDialogButtonBox::AcceptRole), "btnOK");
  Named(buttons->addButton(QDialog::tr("&Cancel"), QDialogButtonBox::RejectRole), "btnCancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Callers cast the list's index to TWmUnit, so the entries must stay in that enum's order.
QGroupBox* UnitGroup(const char* list_name, const QString& caption, QComboBox** list, QWidget* parent) {
  auto* group = Named(new QGroupBox(caption, parent), "gbUnit");
  *list = NamedList(list_name, {QGroupBox::tr("Inches"), QGroupBox::tr("Millimeters"), QGroupBox::tr("Points")}, group);
  (new QVBoxLayout(group))->addWidget(*list);
  return group;
}

// The controls take the grid's parent widget, so the grid must already be set on its widget.
EffectControls AddEffectControls(QGridLayout* grid, const QString& opacity_caption, const QString& degree_caption) {
  QWidget* parent = grid->parentWidget();
  EffectControls c{};
  c.opacity = Named(new QSlider(Qt::Horizontal, parent), "tbOpacity");
  c.opacity->setRange(0, 255);
  c.rotation = Named(new QSpinBox(parent), "edtRotation");
  c.rotation->setRange(-359, 359);
  KeyFilter::Install(c.rotation, QStringLiteral("0123456789-"), false);
  grid->addWidget(NamedLabel("lblOpacity", opacity_caption, c.opacity, parent), 0, 0);
  grid->addWidget(NamedLabel("lblOpacity0", QStringLiteral("0%"), nullptr, parent), 0, 1);
  grid->addWidget(c.opacity, 0, 2);
  grid->addWidget(NamedLabel("lblOpacity100", QStringLiteral("100%"), nullptr, parent), 0, 3);
  grid->addWidget(NamedLabel("lblRotation", QGroupBox::tr("Rotation:"), c.rotation, parent), 1, 0);
  grid->addWidget(c.rotation, 1, 2);
  grid->addWidget(NamedLabel("lblDegree", degree_caption, c.rotation, parent), 1, 3);
  return c;
}

// The key filter gets no length limit, and its point test reads unit_, so it follows the last
// Show. A click's setText emits no textEdited, so changed fires once.
DistanceEdit::DistanceEdit(const char* edit_name, const char* spin_name, QWidget* parent) : QObject(parent) {
  edit_ = Named(new QLineEdit(parent), edit_name);
  spin_ = ArrowsSpin(spin_name, parent);
  edit_->installEventFilter(new DistanceKeyFilter([this] { return unit_ != watermark::wmu_point; }, 0, edit_));
  connect(edit_, &QLineEdit::textEdited, this, &DistanceEdit::changed);
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) {
    edit_->setText(QString::number(v));
    emit changed();
  });
}

// Blocking the spin keeps setRange and setValue, which may clamp and emit, from writing the edit
// or emitting changed; the edit is then set to the shown text.
void DistanceEdit::Show(int points, watermark::TWmUnit unit, int maximum, int step) {
  unit_ = unit;
  const QSignalBlocker block(spin_);  // setting the arrows is not a click
  spin_->setRange(0, maximum);
  spin_->setSingleStep(step);
  const ShownValue shown = ShowMargin(points, 0, false, unit);
  spin_->setValue(shown.spin);
  edit_->setText(shown.text);
}

int DistanceEdit::Points() const { return ReadDistance(edit_->text(), unit_); }

void DistanceEdit::SetEnabled(bool enabled) {
  edit_->setEnabled(enabled);
  spin_->setEnabled(enabled);
}

// Button ids are the indices 0 to 8, placed down each column: id 5, "btnMB", lands in row 2,
// column 1. QButtonGroup keeps them exclusive, and changed fires only on a click.
PositionGroup::PositionGroup(QWidget* parent) : QGroupBox(tr("Position in margins"), parent) {
  static const char* const names[9] = {"btnLT", "btnLM", "btnLB", "btnMT", "btnMM",
                                       "btnMB", "btnRT", "btnRM", "btnRB"};
  setObjectName(QStringLiteral("gbPosition"));
  buttons_ = new QButtonGroup(this);
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 9; ++i) {
    auto* b = Named(new QToolButton(this), names[i]);
    b->setCheckable(true);
    b->setFixedSize(28, 28);
    buttons_->addButton(b, i);
    grid->addWidget(b, i % 3, i / 3);  // TwmPosition runs down each column
  }
  connect(buttons_, &QButtonGroup::idClicked, this, &PositionGroup::changed);
}

void PositionGroup::SetPosition(watermark::TwmPosition position) {
  // An id with no button leaves the current choice; setChecked emits no idClicked, so changed is
  // not fired.
  if (auto* b = buttons_->button(position)) b->setChecked(true);
}

int PositionGroup::Position() const { return buttons_->checkedId(); }

void PositionGroup::SetButtonsEnabled(bool enabled) {
  for (QAbstractButton* b : buttons_->buttons()) b->setEnabled(enabled);
}

// A point is allowed only in a unit other than points with percentages off, and at most 4
// characters may be typed. DistanceKeyFilter rules on presses; this group's filter reacts only to
// releases.
MarginsGroup::MarginsGroup(const char* percentage_name, const QString& percentage_caption, QWidget* parent)
    : QGroupBox(tr("Margins"), parent) {
  setObjectName(QStringLiteral("gbMargins"));
  auto* grid = new QGridLayout(this);
  static const char* const edit_names[4] = {"edttop", "edtleft", "edtright", "edtbottom"};
  static const char* const spin_names[4] = {"uptop", "upleft", "upright", "upbottom"};
  static const char* const label_names[4] = {"lblTop", "lblLeft", "lblRight", "lblBottom"};
  const QString captions[4] = {tr("&Top:"), tr("&Left:"), tr("&Right:"), tr("&Bottom:")};
  auto point_allowed = [this] { return unit_ != watermark::wmu_point && !percentage_->isChecked(); };
  for (int i = 0; i < 4; ++i) {
    edits_[i] = Named(new QLineEdit(this), edit_names[i]);
    spins_[i] = ArrowsSpin(spin_names[i], this);
    grid->addWidget(NamedLabel(label_names[i], captions[i], edits_[i], this), i, 0);
    grid->addWidget(edits_[i], i, 1);
    grid->addWidget(spins_[i], i, 2);
    edits_[i]->installEventFilter(new DistanceKeyFilter(point_allowed, 4, edits_[i]));
    edits_[i]->installEventFilter(this);  // the check when a key is released
    connect(edits_[i], &QLineEdit::textEdited, this, &MarginsGroup::changed);
    connect(edits_[i], &QLineEdit::editingFinished, this, [this, i] {
      if (edits_[i]->text().trimmed().isEmpty()) edits_[i]->setText(QStringLiteral("0"));
    });
    connect(spins_[i], &QSpinBox::valueChanged, this, [this, i](int v) {
      edits_[i]->setText(QString::number(v));
      CheckMargin(i);
      emit changed();
    });
  }
  percentage_ = Named(new QCheckBox(percentage_caption, this), percentage_name);
  grid->addWidget(percentage_, 4, 0, 1, 3);
}

// Runs on release, after the key has changed the text, and returns false so the event goes on.
bool MarginsGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease)
    for (int i = 0; i < 4; ++i)
      if (watched == edits_[i]) CheckMargin(i);
  return false;
}

void MarginsGroup::Fill(const watermark::TWatermarkSettings& s) {
  unit_ = s.Unitofwm;
  const SpinLimits limits = LimitsFor(s.Percentage, s.Unitofwm);
  const double values[4] = {s.marTop, s.marLeft, s.marRight, s.marBottom};
  for (int i = 0; i < 4; ++i) {
    const bool vertical = i == 0 || i == 3;
    // Setting a spin is not a click: no margin check, no change.
    const QSignalBlocker block(spins_[i]);
    spins_[i]->setRange(0, vertical ? limits.top_bottom_max : limits.left_right_max);
    spins_[i]->setSingleStep(limits.margin_step);
    const ShownValue shown = ShowMargin(values[i], vertical ? kReferenceHeight : kReferenceWidth, s.Percentage, s.Unitofwm);
    spins_[i]->setValue(shown.spin);
    edits_[i]->setText(shown.text);
  }
  // Blocked so showing the mode does not fire toggled, which the editor routes to its unit refill.
  const QSignalBlocker block(percentage_);
  percentage_->setChecked(s.Percentage);
}

// The settings' Percentage and Unitofwm must be set first, since every edit is read with them.
void MarginsGroup::Take(watermark::TWatermarkSettings& s) const {
  s.marTop = ReadMargin(edits_[0]->text(), s.Percentage, s.Unitofwm);
  s.marLeft = ReadMargin(edits_[1]->text(), s.Percentage, s.Unitofwm);
  s.marRight = ReadMargin(edits_[2]->text(), s.Percentage, s.Unitofwm);
  s.marBottom = ReadMargin(edits_[3]->text(), s.Percentage, s.Unitofwm);
}

void MarginsGroup::CheckMargin(int which) {
  if (edits_[which]->text().trimmed().isEmpty()) return;
  // 3 - which pairs 0 with 3 and 1 with 2; the opposite value comes from its spin, and the typed
  // text is truncated, "12.7" checked as 12.
  const int opposite = spins_[3 - which]->value();  // top with bottom, left with right
  const int typed = static_cast<int>(edits_[which]->text().toDouble());
  const int replaced = CheckedMargin(typed, opposite, which == 0 || which == 3, percentage_->isChecked(), unit_);
  // A negative result keeps the typed text; any other replaces spin and edit, the spin blocked so
  // its handler does not check again.
  if (replaced < 0) return;
  const QSignalBlocker block(spins_[which]);
  spins_[which]->setValue(replaced);
  edits_[which]->setText(QString::number(replaced));
  emit changed();
}

}  // namespace veltrane::ui
