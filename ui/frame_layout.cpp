/*
 * Draws the Page Layout page's schematic preview and moves its values between the controls and
 * TAPPSettings. LayoutDistance parses the edits and Input gathers them. ComputeLayoutPreview
 * scales the inch margins and gutters to pixels on an 8.27 x 11.69 inch sheet and splits the
 * content area into the N-up grid. DrawLayoutPreview paints that into picture_, which Redraw shows
 * in the label. Load fills the controls and then redraws. Save writes them back. Edits, order
 * clicks and count changes each trigger a redraw.
 */
#include "ui/frame_layout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "postprocess/nup_layout.h"
#include "settings/app_settings.h"
#include "ui/option_controls.h"

namespace veltrane::ui {
namespace {

// The sheet size is the divisor that maps inch values to preview pixels.
constexpr double kSheetWidth = 8.27;   // inches
constexpr double kSheetHeight = 11.69;
// The preview keeps close to the sheet's proportions: 150/212 ≈ 0.708 against 8.27/11.69 ≈ 0.707.
constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 212;

// Halves go to the even neighbour, as the layout arithmetic always has.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Tries the current locale first, then the C locale, then the C locale with commas turned into
// dots. In a comma locale "1.5" passes at the second try; in a dot locale "1,5" passes at the
// third. Empty or unreadable text gives 0.
double LayoutDistance(const QString& text) {
  bool ok = false;
  double v = QLocale().toDouble(text, &ok);
  if (!ok) v = QLocale::c().toDouble(text, &ok);
  if (!ok) v = QLocale::c().toDouble(QString(text).replace(',', '.'), &ok);
  return ok ? v : 0;
}

LayoutPreviewGeometry ComputeLayoutPreview(int W, int H, const LayoutPreviewInput& in) {
  LayoutPreviewGeometry g;
  // Each margin becomes a pixel edge, moved one pixel inward. With W = 150 and a 0.5 inch left
  // margin, 0.5/8.27*150 = 9.07 rounds to 9, so x1 = 10. A zero right margin gives x2 = 149.
  const int x1 = Round(in.left / kSheetWidth * W) + 1;
  const int y1 = Round(in.top / kSheetHeight * H) + 1;
  const int x2 = Round(W - in.right / kSheetWidth * W) - 1;
  const int y2 = Round(H - in.bottom / kSheetHeight * H) - 1;
  g.content = QRect(QPoint(x1, y1), QPoint(x2, y2));
  const int gx = Round(in.gap_x / kSheetWidth * W);
  const int gy = Round(in.gap_y / kSheetHeight * H);
  // The same grid as the N-up step: across, N odd or 2 is one row; down, one column.
  const auto grid = postprocess::NupGridFor(in.count, !in.down);
  g.rows = grid.rows;
  g.columns = grid.columns;
  // The content area minus the gaps is split evenly and rounded. With y1 = 1, y2 = 211, two rows
  // and no gap, h = 210/2 = 105.
  const int h = Round(static_cast<double>(y2 - y1 - gy * (g.rows - 1)) / g.rows);
  const int w = Round(static_cast<double>(x2 - x1 - gx * (g.columns - 1)) / g.columns);
  g.cells.resize(static_cast<size_t>(g.rows * g.columns));
  for (int i = 0; i < g.rows; ++i)
    for (int j = 0; j < g.columns; ++j) {
      // Across numbers the cells row by row; down numbers them column by column. With 2 rows and 3
      // columns, the cell at i = 0, j = 1 is number 2 across and number 3 down. Both formulas give
      // each index exactly once, so cells ends up in page order.
      const int number = in.down ? j * g.rows + i + 1 : i * g.columns + j + 1;
      g.cells[static_cast<size_t>(number - 1)] = QRect(x1 + j * (gx + w), y1 + i * (gy + h), w, h);
    }
  return g;
}

void DrawLayoutPreview(QImage& picture, const LayoutPreviewInput& input) {
  const int W = picture.width(), H = picture.height();
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setPen(Qt::black);
  // Rectangles cover x .. x + w - 1 and y .. y + h - 1, as the size says.
  p.drawRect(0, 0, W - 1, H - 1);
  p.drawLine(W - 1, 1, W - 1, H - 1);
  p.drawLine(W - 1, H - 1, 1, H - 1);
  const LayoutPreviewGeometry g = ComputeLayoutPreview(W, H, input);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(g.content.left(), g.content.top(), g.content.width() - 2, g.content.height() - 2);
  p.setBrush(Qt::NoBrush);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  p.setFont(font);
  for (size_t k = 0; k < g.cells.size(); ++k) {
    const QRect& c = g.cells[k];
    p.setPen(Qt::red);
    p.drawRect(c.x(), c.y(), c.width() - 1, c.height() - 1);
    p.setPen(Qt::black);
    // The number's top-left corner sits at the cell's centre. The text box is as large as the
    // whole picture, so the cell's size neither wraps nor cuts the number.
    const QPoint at(c.x() + Round(c.width() / 2.0), c.y() + Round(c.height() / 2.0));
    p.drawText(QRect(at, QSize(W, H)), Qt::AlignLeft | Qt::AlignTop, QString::number(k + 1));
  }
}

TframeLayout::TframeLayout(settings::TAPPSettings& app, QWidget* parent)
    : QWidget(parent), app_(app), picture_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("frameLayout"));
  // UpdateEnabling and Input read the chosen text, so these entries must stay plain integers.
  count_ = NamedList("cmbNumPerPage", {"1", "2", "3", "4", "6", "9", "16"}, this);
  across_ = Named(new QRadioButton(tr("Hori&zontal"), this), "cmbOrderAcross");
  down_ = Named(new QRadioButton(tr("Ve&rtical"), this), "cmbOrderDown");
  order_label_ = NamedLabel("lblOrder", tr("Order:"), nullptr, this);
  // Accepts the locale's decimal point as well as the dot, so both separators that LayoutDistance
  // reads can be typed.
  const QString accepted = QStringLiteral("0123456789.-") + QLocale().decimalPoint();
  auto distance = [&](const char* name, int max_length, QWidget* parent_widget) {
    auto* edit = Named(new QLineEdit(parent_widget), name);
    // A max_length of 0 sets no limit, which is the case for the gutters. The margins allow 4
    // characters, such as "4.30".
    if (max_length) edit->setMaxLength(max_length);
    KeyFilter::Install(edit, accepted, false);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      // Emptying an edit does not redraw; the preview keeps its last picture until text comes
      // back.
      if (!text.isEmpty()) Redraw();
    });
    return edit;
  };
  gap_x_ = distance("edtGutterX", 0, this);
  gap_y_ = distance("edtGutterY", 0, this);
  auto* gap_x_label = NamedLabel("lblGutterX", tr("Gutter size &X:"), gap_x_, this);
  auto* gap_y_label = NamedLabel("lblGutterY", tr("Gutter size &Y:"), gap_y_, this);
  auto* gap_x_inch = NamedLabel("lblGutterXInch", tr("Inch"), nullptr, this);
  auto* gap_y_inch = NamedLabel("lblGutterYInch", tr("Inch"), nullptr, this);
  margins_ = Named(new QGroupBox(tr("Margin (0..4.3 inch)"), this), "gbMargin");
  top_ = distance("edtMarginTop", 4, margins_);
  left_ = distance("edtMarginLeft", 4, margins_);
  right_ = distance("edtMarginRight", 4, margins_);
  bottom_ = distance("edtMarginBottom", 4, margins_);
  reset_ = Named(new QPushButton(tr("Reset"), margins_), "btnReset");
  connect(reset_, &QPushButton::clicked, this, [this] {
    // Zeroes only the four margins, not the gutters. Each setText that changes the text triggers a
    // redraw.
    for (QLineEdit* e : {top_, left_, right_, bottom_}) e->setText(QStringLiteral("0"));
  });
  auto* margin_grid = new QGridLayout(margins_);
  const std::pair<const char*, QString> margin_labels[] = {
      {"lblMarginTop", tr("Top:")}, {"lblMarginLeft", tr("Le&ft:")}, {"lblMarginRight", tr("Right:")},
      {"lblMarginBottom", tr("&Bottom:")}};
  QLineEdit* margin_edits[] = {top_, left_, right_, bottom_};
  // Rows 0 to 3 hold a label, an edit and an "Inch" label, named lblMarginInch0 to lblMarginInch3.
  // Reset sits below the edits in row 4.
  for (int i = 0; i < 4; ++i) {
    margin_grid->addWidget(NamedLabel(margin_labels[i].first, margin_labels[i].second, margin_edits[i], margins_), i, 0);
    margin_grid->addWidget(margin_edits[i], i, 1);
    margin_grid->addWidget(NamedLabel((std::string("lblMarginInch") + std::to_string(i)).c_str(), tr("Inch"), nullptr,
                                      margins_),
                           i, 2);
  }
  margin_grid->addWidget(reset_, 4, 1);

  auto* preview_group = Named(new QGroupBox(tr("Preview"), this), "gbPreview");
  preview_ = Named(new QLabel(preview_group), "imgPreview");
  preview_->setFixedSize(kPictureWidth, kPictureHeight);
  (new QVBoxLayout(preview_group))->addWidget(preview_, 0, Qt::AlignCenter);

  auto* grid = new QGridLayout;
  grid->addWidget(NamedLabel("lblNumPerPage", tr("Num/Pre Pa&ge"), count_, this), 0, 0);
  grid->addWidget(count_, 0, 1);
  grid->addWidget(order_label_, 1, 0);
  grid->addWidget(across_, 1, 1);
  grid->addWidget(down_, 2, 1);
  grid->addWidget(gap_x_label, 3, 0);
  grid->addWidget(gap_x_, 3, 1);
  grid->addWidget(gap_x_inch, 3, 2);
  grid->addWidget(gap_y_label, 4, 0);
  grid->addWidget(gap_y_, 4, 1);
  grid->addWidget(gap_y_inch, 4, 2);
  grid->addWidget(margins_, 5, 0, 1, 3);
  grid->setRowStretch(6, 1);
  auto* row = new QHBoxLayout(this);
  row->addLayout(grid);
  row->addWidget(preview_group, 1);

  gap_widgets_ = {gap_x_, gap_y_, gap_x_label, gap_y_label, gap_x_inch, gap_y_inch, across_, down_, order_label_};
  // A count change both redraws and updates the enabling; the order buttons only redraw.
  connect(count_, &QComboBox::currentIndexChanged, this, [this] {
    Redraw();
    UpdateEnabling();
  });
  connect(across_, &QRadioButton::clicked, this, &TframeLayout::Redraw);
  connect(down_, &QRadioButton::clicked, this, &TframeLayout::Redraw);
}

LayoutPreviewInput TframeLayout::Input() const {
  LayoutPreviewInput in;
  in.left = LayoutDistance(left_->text());
  in.top = LayoutDistance(top_->text());
  in.right = LayoutDistance(right_->text());
  in.bottom = LayoutDistance(bottom_->text());
  in.gap_x = LayoutDistance(gap_x_->text());
  in.gap_y = LayoutDistance(gap_y_->text());
  bool ok = false;
  in.count = count_->currentText().toInt(&ok);
  // Text that is not a number counts as one page per sheet.
  if (!ok) in.count = 1;
  in.down = down_->isChecked();
  return in;
}

void TframeLayout::Redraw() {
  DrawLayoutPreview(picture_, Input());
  preview_->setPixmap(QPixmap::fromImage(picture_));
}

void TframeLayout::UpdateEnabling() {
  // Compared as text, so only the exact entry "1" disables the gap, order and margin controls.
  const bool several = count_->currentText() != QLatin1String("1");
  for (QWidget* w : gap_widgets_) w->setEnabled(several);
  margins_->setEnabled(several);
}

void TframeLayout::Load() {
  // A stored count that is not among the choices leaves the combo as it was.
  const int index = count_->findText(QString::number(app_.PLayoutPageNum));
  if (index >= 0) count_->setCurrentIndex(index);
  (app_.PLayoutPageOrder != 0 ? down_ : across_)->setChecked(true);
  gap_x_->setText(QString::number(app_.PGutterSizeX));
  gap_y_->setText(QString::number(app_.PGutterSizeY));
  top_->setText(QString::number(app_.PMarginTop));
  left_->setText(QString::number(app_.PMarginLeft));
  right_->setText(QString::number(app_.PMarginRight));
  bottom_->setText(QString::number(app_.PMarginBottom));
  // setChecked emits no clicked signal, and setText with unchanged text emits no textChanged, so
  // this explicit redraw covers the order and any unchanged values.
  Redraw();
  UpdateEnabling();
}

void TframeLayout::Save() {
  bool ok = false;
  app_.PLayoutPageNum = count_->currentText().toInt(&ok);
  // An unreadable count is saved as 1. The distances are saved as LayoutDistance reads them, which
  // is 0 for unreadable text.
  if (!ok) app_.PLayoutPageNum = 1;
  app_.PLayoutPageOrder = down_->isChecked() ? 1 : 0;
  app_.PGutterSizeX = LayoutDistance(gap_x_->text());
  app_.PGutterSizeY = LayoutDistance(gap_y_->text());
  app_.PMarginTop = LayoutDistance(top_->text());
  app_.PMarginLeft = LayoutDistance(left_->text());
  app_.PMarginRight = LayoutDistance(right_->text());
  app_.PMarginBottom = LayoutDistance(bottom_->text());
  app_.SaveToRegistry();
}

}  // namespace veltrane::ui
