#pragma once
// The page-number page's preview: the sample number on a white strip of 210 x 13 pixels near the
// bottom of a page picture, at the chosen place, in the chosen font and colour. A click while
// numbering is on chooses the place from the click's third of the width.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>

namespace veltrane::ui {

class PageNumberPreview : public QWidget {
 public:
  static constexpr int kStripWidth = 210;
  static constexpr int kStripHeight = 13;

  explicit PageNumberPreview(QWidget* parent);

  struct Sample {
    bool numbering = false;
    QString text;
    QFont font;  // family and style; the size comes from `size`
    int size = 12;
    QColor color = Qt::black;
    int place = 1;  // 0 left, 1 middle, 2 right
  };
  void SetSample(const Sample& sample);
  // The strip as drawn now.
  QImage Strip() const;
  // Called with the place (0..2) a click chose.
  std::function<void(int)> on_place_clicked;

  QSize sizeHint() const override { return {kStripWidth + 20, 120}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Sample sample_;
};

}  // namespace veltrane::ui
