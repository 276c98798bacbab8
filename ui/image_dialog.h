#pragma once
// TfrmImage: the editor of one image watermark. It works on a copy of the entry's settings and
// writes the copy back only on OK; every change of a control updates the copy (not while the
// controls are being filled from it). A picture file named in the image edit is read into the
// copy at the next change, and the edit is emptied again.
//
//   TfrmImage editor(entry, /*adding=*/true, list, parent);
//   if (editor.exec() == QDialog::Accepted) ...   // entry has the new name, picture and settings

#include <QDialog>
#include <QImage>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace veltrane::watermark {
class ImageWatermark;
class TWaterMark;
class TWatermarkList;
}

namespace veltrane::ui {

class DistanceEdit;
class MarginsGroup;
class PositionGroup;
class WatermarkPreviewFrame;

class TfrmImage : public QDialog {
 public:
  TfrmImage(watermark::TWaterMark& entry, bool adding, const watermark::TWatermarkList& list, QWidget* parent);
  ~TfrmImage() override;

  const watermark::ImageWatermark& WorkingCopy() const { return *copy_; }
  // The page as last drawn (null before the first refresh or after a failed one).
  const QImage& PreviewPage() const { return preview_page_; }
  // Why the last refresh drew no page (empty when it drew one).
  QString PreviewProblem() const;
  void accept() override;

 private:
  void Fill();          // the controls from the working copy, guard off
  bool TakePicture();   // a picture named in the image edit into the copy
  void TakeControls();  // the controls into the working copy
  void Changed();       // a control changed: into the copy (when the guard allows)
  void UnitChanged();
  void UpdateEnabling();
  void Browse();
  void RefreshPreview();

  watermark::TWaterMark& entry_;
  bool adding_;
  const watermark::TWatermarkList& list_;
  std::unique_ptr<watermark::ImageWatermark> copy_;
  bool guard_ = false;  // true once the controls show the copy
  QString refused_picture_;  // the file last refused, so that it is reported once

  QLineEdit* name_;
  QLineEdit* image_;
  DistanceEdit* width_;
  DistanceEdit* height_;
  QCheckBox* fit_;
  QCheckBox* stretch_;
  QSlider* opacity_;
  QSpinBox* rotation_;
  QCheckBox* background_;
  PositionGroup* position_;
  MarginsGroup* margins_;
  QComboBox* unit_;
  QPushButton* ok_;
  WatermarkPreviewFrame* preview_;
  QTimer* refresh_;
  QImage preview_page_;
};

}  // namespace veltrane::ui
