#pragma once
// "&Properties": title, subject, author and keywords of the output, each with its recent values.

#include <QWidget>

class QComboBox;

namespace veltrane::postprocess {
class TPDFProperties;
}
namespace veltrane::settings {
class TAPPSettings;
}

namespace veltrane::ui {

class OptionPropertiesPage : public QWidget {
 public:
  OptionPropertiesPage(postprocess::TPDFProperties& record, settings::TAPPSettings& app, QWidget* parent);
  void Load();
  // The recent-values lists again; the typed texts stay, so that a cancelled edit is stored by
  // the next OK.
  void ReloadLists();
  // Into the record and its registry group, then into the recent values (TAPPSettings saved).
  void Store();

 private:
  postprocess::TPDFProperties& record_;
  settings::TAPPSettings& app_;
  QComboBox* title_;
  QComboBox* subject_;
  QComboBox* author_;
  QComboBox* keywords_;
};

}  // namespace veltrane::ui
