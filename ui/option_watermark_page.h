#pragma once
// "&Watermark": the switch and the user's watermark list with its check marks. Every change of
// the list writes the list file and the check states together.

#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace veltrane::app {
struct CheckedWatermarks;
struct WatermarkFiles;
}
namespace veltrane::settings {
class TMergeSetting;
}
namespace veltrane::watermark {
class TWaterMark;
}

namespace veltrane::ui {

class OptionWatermarkPage : public QWidget {
 public:
  OptionWatermarkPage(app::CheckedWatermarks& watermarks, const app::WatermarkFiles& files,
                      settings::TMergeSetting& merge, QWidget* parent);

  // Opens the editor of the entry's kind (text and image entries have one); true when the user
  // confirmed. Unset: entries cannot be added or edited.
  using Editor = std::function<bool(watermark::TWaterMark& entry, bool adding, QWidget* parent)>;
  void SetEditor(Editor editor);

  void Load();             // the switch and the list with its check marks
  bool Switch() const;     // "Applying Watermark"
  bool AnyChecked() const;
  // The switch into TMergeSetting, the check marks into the list, both files written.
  void Store();
  void UpdateEnabling();

  void AddEntry(int kind);
  void EditSelected();
  void DeleteSelected();
  void MoveSelected(int step);

 private:
  void FillList();
  void TakeCheckMarks();  // the list view's marks into the list
  void Save();
  int SelectedRow() const;

  app::CheckedWatermarks& watermarks_;
  const app::WatermarkFiles& files_;
  settings::TMergeSetting& merge_;
  Editor editor_;
  QCheckBox* on_;
  QTreeWidget* list_;
  QToolBar* tools_;
  QAction* add_text_;
  QAction* add_image_;
  QAction* edit_;
  QAction* delete_;
  QAction* down_;
  QAction* up_;
};

}  // namespace veltrane::ui
