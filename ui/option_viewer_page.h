#pragma once
// "&Viewer": how a viewer opens the output (panel, magnification, page, window options).

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace veltrane::settings {
class TMergeSetting;
}

namespace veltrane::ui {

class OptionViewerPage : public QWidget {
 public:
  OptionViewerPage(settings::TMergeSetting& merge, QWidget* parent);
  // The magnification list with the language file's zoom names.
  void SetZoomNames(const QStringList& names);
  void Load();
  void Store();  // into TMergeSetting, not saved here

 private:
  void FixOpenPage();  // 0, negative or not a number: "1"

  settings::TMergeSetting& merge_;
  QComboBox* page_mode_;
  QComboBox* zoom_;
  QLineEdit* open_page_;
  QCheckBox* fit_;
  QCheckBox* center_;
  QCheckBox* full_screen_;
  QCheckBox* hide_menu_;
  QCheckBox* hide_tools_;
  QCheckBox* hide_controls_;
};

}  // namespace veltrane::ui
