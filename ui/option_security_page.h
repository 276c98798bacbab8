#pragma once
// "S&ecurity": protection of the output with passwords and permissions.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace veltrane::postprocess {
class TPDFSecurity;
}

namespace veltrane::ui {

class OptionSecurityPage : public QWidget {
 public:
  OptionSecurityPage(postprocess::TPDFSecurity& security, QWidget* parent);
  void Load();
  void Store();  // into the applier and its registry group (passwords encoded)
  // The password boxes need "Adding Security"; each password and the permissions need their box.
  void UpdateEnabling();

 private:
  postprocess::TPDFSecurity& security_;
  QCheckBox* on_;
  QCheckBox* open_on_;
  QLabel* open_label_;
  QLineEdit* open_password_;
  QGroupBox* permissions_group_;
  QCheckBox* permissions_on_;
  QLabel* permissions_label_;
  QLineEdit* permissions_password_;
  QLabel* print_label_;
  QComboBox* print_;
  QLabel* changes_label_;
  QComboBox* changes_;
  QCheckBox* copy_;
};

}  // namespace veltrane::ui
