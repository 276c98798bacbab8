#pragma once
// TfrmTextSet: the editor of one text watermark. It works on a copy of the entry's settings and
// writes the copy back only on OK; every change of a control updates the copy (not while the
// controls are being filled from it).
//
//   TfrmTextSet editor(entry, /*adding=*/true, list, font_list_file, parent);
//   if (editor.exec() == QDialog::Accepted) ...   // entry has the new name and settings

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace veltrane::watermark {
class TWaterMark;
class TWatermarkList;
class TextWatermark;
}

namespace veltrane::ui {

class DistanceEdit;
class MarginsGroup;
class PositionGroup;
class WatermarkPreviewFrame;

class TfrmTextSet : public QDialog {
 public:
  TfrmTextSet(watermark::TWaterMark& entry, bool adding, const watermark::TWatermarkList& list,
              std::filesystem::path font_list_file, QWidget* parent);
  ~TfrmTextSet() override;

  const watermark::TextWatermark& WorkingCopy() const { return *copy_; }
  // The page as last drawn (null before the first refresh or after a failed one).
  const QImage& PreviewPage() const { return preview_page_; }
  void accept() override;

 private:
  void Fill();       // the controls from the working copy, guard off
  void TakeControls();  // the controls into the working copy
  void Changed();    // a control changed: into the copy (when the guard allows)
  void UnitChanged();
  void UpdateEnabling();
  void FillFontList();
  void RefreshPreview();

  watermark::TWaterMark& entry_;
  bool adding_;
  const watermark::TWatermarkList& list_;
  std::filesystem::path font_list_file_;
  std::unique_ptr<watermark::TextWatermark> copy_;
  bool guard_ = false;  // true once the controls show the copy

  QLineEdit* name_;
  QLineEdit* text_;
  QComboBox* macro_;
  QComboBox* font_;
  QCheckBox* embed_;
  QLabel* size_label_;
  QSpinBox* size_;
  QCheckBox* bold_;
  QCheckBox* italic_;
  QCheckBox* underline_;
  QPushButton* color_;
  QComboBox* layout_;
  QCheckBox* tile_;
  QCheckBox* background_;
  DistanceEdit* tile_x_;
  DistanceEdit* tile_y_;
  QWidget* tile_labels_[2];
  PositionGroup* position_;
  MarginsGroup* margins_;
  QSlider* opacity_;
  QSpinBox* rotation_;
  QComboBox* unit_;
  QPushButton* ok_;
  WatermarkPreviewFrame* preview_;
  QTimer* refresh_;  // typing refreshes once after a pause
  int color_value_ = 0;
  QImage preview_page_;
};

}  // namespace veltrane::ui
