#pragma once
// Where the watermark editors show their preview: the page picture, scaled to fit, lying on a
// grey-blue ground (RGB 143, 151, 165) with a black shadow; or why there is no picture.

#include <QImage>
#include <QString>
#include <QWidget>

namespace veltrane::ui {

class WatermarkPreviewFrame : public QWidget {
 public:
  // `page_size`: the page in points, one pixel each; the frame shows it at a third.
  WatermarkPreviewFrame(QSize page_size, QWidget* parent);

  void ShowPage(const QImage& page);
  void ShowProblem(const QString& problem);
  const QString& Problem() const { return problem_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage scaled_;
  QString problem_;
};

}  // namespace veltrane::ui
