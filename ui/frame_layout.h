#pragma once
// TframeLayout, the "Page &Layout" page: pages per sheet, their order, the gaps between them and
// the sheet margins (inches), with a schematic preview of an 8.27 x 11.69 inch sheet.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltrane::settings {
class TAPPSettings;
}

namespace veltrane::ui {

// The preview's drawing, on a picture of width x height pixels.
struct LayoutPreviewGeometry {
  QRect content;             // x1, y1 to x2, y2: left, top, right and bottom edges
  std::vector<QRect> cells;  // in page-number order; each x, y, w, h
  int rows = 1, columns = 1;
};
struct LayoutPreviewInput {
  double left = 0, top = 0, right = 0, bottom = 0, gap_x = 0, gap_y = 0;  // inches
  int count = 1;
  bool down = false;  // "Vertical": numbered down the columns
};
LayoutPreviewGeometry ComputeLayoutPreview(int width, int height, const LayoutPreviewInput& input);
// White picture, black frame, silver content area, red cells with their page numbers.
void DrawLayoutPreview(QImage& picture, const LayoutPreviewInput& input);

class TframeLayout : public QWidget {
 public:
  TframeLayout(settings::TAPPSettings& app, QWidget* parent);

  void Load();
  // The controls into TAPPSettings, then saved to the registry.
  void Save();
  // Count "1": the gaps, the order and the margins are disabled (their values are still saved).
  void UpdateEnabling();
  void Redraw();
  LayoutPreviewInput Input() const;
  const QImage& PreviewPicture() const { return picture_; }

 private:
  settings::TAPPSettings& app_;
  QComboBox* count_;
  QRadioButton* across_;
  QRadioButton* down_;
  QLabel* order_label_;
  QLineEdit* gap_x_;
  QLineEdit* gap_y_;
  std::vector<QWidget*> gap_widgets_;
  QGroupBox* margins_;
  QLineEdit* top_;
  QLineEdit* left_;
  QLineEdit* right_;
  QLineEdit* bottom_;
  QPushButton* reset_;
  QLabel* preview_;
  QImage picture_;
};

// An edit's text as a decimal number with either separator; 0 when it is not one.
double LayoutDistance(const QString& text);

}  // namespace veltrane::ui
