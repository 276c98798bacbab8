#pragma once
// What the two watermark editors share: the nine position buttons, the margins with their spins,
// the percentage box and the margin check, the key filter of distance edits and the editors'
// warning box.

#include <QGroupBox>

#include <functional>
#include <initializer_list>
#include <string>

#include "watermark/watermark_types.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace veltrane::watermark {
class TWatermarkSettings;
}

namespace veltrane::ui {

// The up/down arrows beside an edit ("uptop", "upx", ...): a spin box showing only its arrows.
QSpinBox* ArrowsSpin(const char* name, QWidget* parent);

// "Warnning" with the warning icon, as every message of the editors.
void EditorWarning(QWidget* parent, const std::string& text);

// Drops keys other than digits and, while `point_allowed` says so, ".". With `max_chars` > 0 an
// edit holding that many characters takes nothing more unless text is selected.
class DistanceKeyFilter : public QObject {
 public:
  DistanceKeyFilter(std::function<bool()> point_allowed, int max_chars, QObject* parent)
      : QObject(parent), point_allowed_(std::move(point_allowed)), max_chars_(max_chars) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool()> point_allowed_;
  int max_chars_;
};

// The editors' window: the `left` groups in a column; beside them `top_right` side by side and
// the `right` groups below, each across; the preview at the far right; the buttons underneath.
void LayOutEditor(QDialog* dialog, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> top_right,
                  std::initializer_list<QWidget*> right, QWidget* preview, QWidget* buttons);

// OK and Cancel, named "btnOK" and "btnCancel", accepting and rejecting the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton** ok);

// The unit group with its list "Inches", "Millimeters", "Points" (in TWmUnit order).
QGroupBox* UnitGroup(const char* list_name, const QString& caption, QComboBox** list, QWidget* parent);

// Opacity (a track bar 0-255 between "0%" and "100%") and rotation (-359 ... 359, digits and
// minus only), in two rows of `grid`.
struct EffectControls {
  QSlider* opacity;
  QSpinBox* rotation;
};
EffectControls AddEffectControls(QGridLayout* grid, const QString& opacity_caption, const QString& degree_caption);

// A distance typed in the unit (tile offsets, picture size) with its arrows beside it; clicking
// an arrow puts its position into the edit. Digits only, and "." unless the unit is points.
class DistanceEdit : public QObject {
  Q_OBJECT
 public:
  DistanceEdit(const char* edit_name, const char* spin_name, QWidget* parent);
  QLineEdit* Edit() const { return edit_; }
  QSpinBox* Spin() const { return spin_; }
  // Shows whole points in `unit`, with the arrows' limit and step.
  void Show(int points, watermark::TWmUnit unit, int maximum, int step);
  int Points() const;  // the edit read in the unit last shown
  void SetEnabled(bool enabled);

 signals:
  void changed();  // typed or clicked

 private:
  QLineEdit* edit_;
  QSpinBox* spin_;
  watermark::TWmUnit unit_ = watermark::wmu_inch;
};

// "Position in margins": nine exclusive buttons, columns left, middle, right; rows top, middle,
// bottom ("btnLT" ... "btnRB").
class PositionGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit PositionGroup(QWidget* parent);
  void SetPosition(watermark::TwmPosition position);
  // -1 while no button is pressed.
  int Position() const;
  void SetButtonsEnabled(bool enabled);

 signals:
  void changed();

 private:
  QButtonGroup* buttons_;
};

// "Margins": top, left, right and bottom edits (at most 4 characters typed) with their spins,
// and the percentage box. Shows the stored margins in the unit or as percentages, reads them
// back, and keeps a margin and its opposite inside the page while typing or clicking.
class MarginsGroup : public QGroupBox {
  Q_OBJECT
 public:
  // `percentage_name` and `percentage_caption`: the percentage box ("cbPercentage", "Use %(&p)").
  MarginsGroup(const char* percentage_name, const QString& percentage_caption, QWidget* parent);

  QCheckBox* PercentageBox() const { return percentage_; }
  // The settings' margins in their unit or percentages, with the spins' limits and steps.
  void Fill(const watermark::TWatermarkSettings& settings);
  // The edits into the settings' margins, read in the settings' unit and percentage mode.
  void Take(watermark::TWatermarkSettings& settings) const;
  void CheckMargin(int which);  // 0 top, 1 left, 2 right, 3 bottom

 signals:
  void changed();  // a margin was typed or its spin clicked

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edits_[4];
  QSpinBox* spins_[4];
  QCheckBox* percentage_;
  watermark::TWmUnit unit_ = watermark::wmu_inch;
};

}  // namespace veltrane::ui
