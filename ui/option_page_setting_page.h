#pragma once
// "Pa&ge Setting": the print range and page setup handed to the word processor.

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace veltrane::settings {
class TSecuritySet;
}

namespace veltrane::ui {

class OptionPageSettingPage : public QWidget {
 public:
  OptionPageSettingPage(settings::TSecuritySet& set, QWidget* parent);
  void Load();
  void Store();  // into TSecuritySet, not saved here
  // Everything but "Apply Page Setting" follows that box; the range needs "Range".
  void UpdateEnabling();

 private:
  void KeepDigits(QLineEdit* edit);
  void SortRange();

  settings::TSecuritySet& set_;
  QCheckBox* apply_;
  QRadioButton* all_pages_;
  QRadioButton* range_;
  QLineEdit* from_;
  QLineEdit* to_;
  QSpinBox* from_spin_;
  QSpinBox* to_spin_;
  QWidget* from_label_;
  QWidget* to_label_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  QComboBox* print_what_;
  QComboBox* print_;
  QComboBox* paper_size_;
  QSpinBox* paper_width_;
  QSpinBox* paper_height_;
  QComboBox* first_source_;
  QComboBox* other_source_;
  QComboBox* section_start_;
  QComboBox* vertical_alignment_;
  QCheckBox* suppress_endnotes_;
  QCheckBox* odd_even_;
  QCheckBox* first_page_;
  QSpinBox* header_;
  QSpinBox* footer_;
  QSpinBox* margin_top_;
  QSpinBox* margin_left_;
  QSpinBox* margin_right_;
  QSpinBox* margin_bottom_;
  QSpinBox* gutter_;
  QComboBox* gutter_position_;
  std::vector<QWidget*> settings_controls_;  // what "Apply Page Setting" enables
};

}  // namespace veltrane::ui
