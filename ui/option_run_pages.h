#pragma once
// The three small pages of run options: "&Start-Up ", "&Bookmark" and "&Timeout".

#include <QSpinBox>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace veltrane::settings {
class TSecuritySet;
}

namespace veltrane::ui {

class OptionStartUpPage : public QWidget {
 public:
  OptionStartUpPage(settings::TSecuritySet& set, QWidget* parent);
  void Load();
  void Store();
  // The auto-run box was clicked since the last OK: OK then reports how setting it went.
  bool AutoRunClicked() const { return auto_run_clicked_; }
  void ClearAutoRunClicked() { auto_run_clicked_ = false; }

 private:
  settings::TSecuritySet& set_;
  QCheckBox* auto_run_;
  QRadioButton* types_[3];
  bool auto_run_clicked_ = false;
};

class OptionBookmarkPage : public QWidget {
 public:
  OptionBookmarkPage(settings::TSecuritySet& set, QWidget* parent);
  void Load();
  void Store();
  void UpdateEnabling();  // the level follows the bookmark box

 private:
  settings::TSecuritySet& set_;
  QCheckBox* on_;
  QLabel* level_label_;
  QComboBox* level_;
};

// The time-out spin box: digits only; leaving it clamps to 60..3600, and a text that is not a
// number becomes 60.
class TimeoutSpinBox : public QSpinBox {
 public:
  explicit TimeoutSpinBox(QWidget* parent);
  void fixup(QString& input) const override;
};

class OptionTimeoutPage : public QWidget {
 public:
  OptionTimeoutPage(settings::TSecuritySet& set, QWidget* parent);
  void Load();
  void Store();

 private:
  settings::TSecuritySet& set_;
  TimeoutSpinBox* timeout_;
};

}  // namespace veltrane::ui
