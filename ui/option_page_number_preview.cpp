/*
 * Draws the page-number sample. SetSample stores the sample and schedules a repaint. Strip renders
 * the sample onto a white image, and paintEvent places that strip near the bottom of a framed
 * white widget. A mouse click is turned into a place index and passed to on_place_clicked.
 */
#include "ui/option_page_number_preview.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace veltrane::ui {

PageNumberPreview::PageNumberPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imgPageNumberPreview"));
  setMinimumSize(kStripWidth + 20, 80);
}

void PageNumberPreview::SetSample(const Sample& sample) {
  sample_ = sample;
  update();
}

QImage PageNumberPreview::Strip() const {
  QImage strip(kStripWidth, kStripHeight, QImage::Format_RGB32);
  strip.fill(Qt::white);
  // With numbering off, the strip stays blank.
  if (!sample_.numbering) return strip;
  QPainter p(&strip);
  QFont font = sample_.font;
  // The strip shows the page at about a quarter of its size.
  font.setPointSizeF(std::max(5.0, sample_.size * 100.0 / 378.0));
  p.setFont(font);
  p.setPen(sample_.color);
  const int width = QFontMetrics(font).horizontalAdvance(sample_.text);
  // Left and right keep a 19-pixel inset from the strip's edges; place 1 and any other value
  // centre the text.
  const int x = sample_.place == 0 ? 19 : sample_.place == 2 ? kStripWidth - width - 19 : (kStripWidth - width) / 2;
  p.drawText(QRect(x, 0, std::max(width, 1) + 2, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter, sample_.text);
  return strip;
}

void PageNumberPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawImage(10, height() - kStripHeight - 23, Strip());
}

void PageNumberPreview::mousePressEvent(QMouseEvent* event) {
  // Clicks choose nothing while numbering is off.
  if (!sample_.numbering || width() <= 0) return;
  // The widget's full width is split into thirds: at width 230, a click at x=100 gives 300/230 =
  // 1, the middle.
  const int place = std::clamp(static_cast<int>(event->position().x()) * 3 / width(), 0, 2);
  if (on_place_clicked) on_place_clicked(place);
}

}  // namespace veltrane::ui
