/*
 * A fixed-size widget that shows a preview page at a third of its point size, on a grey-blue
 * ground with a black shadow, or a centred message when there is no page. ShowPage and ShowProblem
 * each clear the other's state and ask for a repaint. paintEvent chooses what to draw by whether
 * the scaled image is null.
 */
#include "ui/watermark_preview_frame.h"

#include <QPainter>

namespace veltrane::ui {
namespace {
constexpr int kGround = 8;  // ground around the page, pixels
constexpr int kShadow = 4;  // the shadow's offset
}  // namespace

WatermarkPreviewFrame::WatermarkPreviewFrame(QSize page_size, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imgPreview"));
  // Example: a 585 x 841 page gives 195 + 16 + 4 = 215 by 280 + 16 + 4 = 300 pixels.
  setFixedSize(page_size.width() / 3 + 2 * kGround + kShadow, page_size.height() / 3 + 2 * kGround + kShadow);
}

void WatermarkPreviewFrame::ShowPage(const QImage& page) {
  problem_.clear();
  // Sharp on scaled screens: resampled to device pixels.
  const qreal ratio = devicePixelRatioF();
  const QSize room = size() - QSize(2 * kGround + kShadow, 2 * kGround + kShadow);
  scaled_ = page.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled_.setDevicePixelRatio(ratio);
  update();
}

void WatermarkPreviewFrame::ShowProblem(const QString& problem) {
  problem_ = problem;
  scaled_ = QImage();
  update();
}

void WatermarkPreviewFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(143, 151, 165));
  if (scaled_.isNull()) {
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(kGround, kGround, -kGround, -kGround), Qt::AlignCenter | Qt::TextWordWrap, problem_);
    return;
  }
  // The page rectangle is in logical pixels: the device-pixel image divided by its ratio, so it
  // fills the room computed in ShowPage.
  const QRect page(QPoint(kGround, kGround), (QSizeF(scaled_.size()) / scaled_.devicePixelRatio()).toSize());
  p.fillRect(page.translated(kShadow, kShadow), Qt::black);
  p.drawImage(page.topLeft(), scaled_);
}

}  // namespace veltrane::ui
