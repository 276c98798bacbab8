#pragma once
// "Page &Number": numbering of the output's pages, with a preview of the first number.

#include <QColor>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace veltrane::postprocess {
class TPageNumber;
}

namespace veltrane::ui {

class PageNumberPreview;

class OptionPageNumberPage : public QWidget {
 public:
  OptionPageNumberPage(postprocess::TPageNumber& numbers, QWidget* parent);
  void Load();
  // Stores into the stamper and its registry group only when "Page begin", "Page end" and
  // "Offset:" all hold a whole number from 1 to 999999; false (nothing stored) otherwise.
  bool Store();
  void UpdatePreview();
  PageNumberPreview* Preview() const { return preview_; }

 private:
  bool CheckNumber(QLineEdit* edit);  // marks the edit; true when valid
  void ChooseColor();

  postprocess::TPageNumber& numbers_;
  QCheckBox* on_;
  QLineEdit* begin_;
  QLineEdit* end_;
  QLineEdit* offset_;
  QComboBox* type_;
  QComboBox* position_;
  QLineEdit* prefix_;
  QComboBox* font_;
  QComboBox* size_;
  QPushButton* color_button_;
  QColor color_;
  PageNumberPreview* preview_;
};

// A whole number from 1 to 999999, as the three number edits need.
bool ValidPageNumberText(const QString& text);

}  // namespace veltrane::ui
