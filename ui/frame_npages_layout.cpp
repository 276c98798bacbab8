/*
 * Offers thirteen fixed N-up presets as checkable picture buttons in an exclusive group, five per
 * row, plus a Customize button that calls on_customize. Pressing a preset writes its count and
 * order into the current settings, zeroes the gutters and margins, and saves them. Select then
 * reports the number through on_select, checks the button and hides the panel. Synchronise checks
 * the preset that matches the stored count and order. LayoutPresetPicture draws each button's
 * sheet, its cells and a red line in reading order.
 */
#include "ui/frame_npages_layout.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/settings_snapshot.h"
#include "postprocess/nup_layout.h"
#include "settings/application_settings.h"
#include "ui/option_controls.h"

namespace veltrane::ui {
namespace {

// Order 0 is horizontal and 1 is vertical. Button ids and grid places follow this array, so the 6-
// and 9-page vertical presets come before their horizontal ones.
constexpr LayoutPreset kPresets[kLayoutPresetCount] = {
    {1, 0, "1 Sheet Per Page"},
    {2, 0, "2 Sheets Per Page, Order: Horizontal"},
    {2, 1, "2 Sheets Per Page, Order: Vertical"},
    {3, 0, "3 Sheets Per Page, Order: Horizontal"},
    {3, 1, "3 Sheets Per Page, Order: Vertical"},
    {4, 0, "4 Sheets Per Page, Order: Horizontal"},
    {4, 1, "4 Sheets Per Page, Order: Vertical"},
    {6, 1, "6 Sheets Per Page, Order: Vertical"},
    {6, 0, "6 Sheets Per Page, Order: Horizontal"},
    {9, 1, "9 Sheets Per Page, Order: Vertical"},
    {9, 0, "9 Sheets Per Page, Order: Horizontal"},
    {16, 0, "16 Sheets Per Page, Order: Horizontal"},
    {16, 1, "16 Sheets Per Page, Order: Vertical"},
};

}  // namespace

// Does not check the range; callers pass 0 to kLayoutPresetCount - 1.
const LayoutPreset& LayoutPresetAt(int number) { return kPresets[number]; }

QPixmap LayoutPresetPicture(int number, int height) {
  // A number out of range falls back to preset 0.
  const LayoutPreset& preset = kPresets[number >= 0 && number < kLayoutPresetCount ? number : 0];
  // The width keeps the sheet's proportions in integer arithmetic. Height 64 gives 64*827/1169 =
  // 45.27, truncated to 45.
  const int width = height * 827 / 1169;
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // The half-pixel offset puts the one-pixel antialiased frame on pixel centres.
  p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
  const auto grid = postprocess::NupGridFor(preset.count, preset.order == 0);
  const double cw = (width - 4.0) / grid.columns, ch = (height - 4.0) / grid.rows;
  std::vector<QPointF> path;
  p.setBrush(QColor(200, 200, 200));
  p.setPen(QColor(120, 120, 120));
  for (int k = 0; k < grid.rows * grid.columns; ++k) {
    // k is the page number minus one: across fills rows left to right, down fills columns top to
    // bottom. With 2 rows and 3 columns, k = 4 is row 1, column 1 across and row 0, column 2 down.
    const int row = preset.order == 0 ? k / grid.columns : k % grid.rows;
    const int column = preset.order == 0 ? k % grid.columns : k / grid.rows;
    // Leaves a 2-pixel border around the grid and insets each cell by 1 pixel on every side.
    const QRectF cell(2 + column * cw + 1, 2 + row * ch + 1, cw - 2, ch - 2);
    p.drawRect(cell);
    path.push_back(cell.center());
  }
  // Joining the cell centres in page order shows the reading order. A single cell gets no line.
  if (path.size() > 1) {
    p.setPen(QPen(Qt::red, 1.5));
    p.drawPolyline(path.data(), static_cast<int>(path.size()));
  }
  return picture;
}

TFrameNPagesLayout::TFrameNPagesLayout(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("FrameNPagesLayout"));
  group_->setExclusive(true);
  auto* grid = new QGridLayout;
  for (int i = 0; i < kLayoutPresetCount; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("sb%1").arg(i));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIcon(QIcon(LayoutPresetPicture(i)));
    button->setIconSize(LayoutPresetPicture(i).size());
    button->setToolTip(QString::fromUtf8(kPresets[i].hint));  // the language file's sbN.Hint replaces it
    group_->addButton(button, i);
    // Five per row, so the thirteen presets fill rows of 5, 5 and 3.
    grid->addWidget(button, i / 5, i % 5);
    connect(button, &QToolButton::clicked, this, [this, i] { ChoosePreset(i); });
  }
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* customize = Named(new QPushButton(QStringLiteral("Customize..."), this), "btnCustomize");
  connect(customize, &QPushButton::clicked, this, [this] {
    if (on_customize) on_customize();
  });
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addWidget(line);
  column->addWidget(customize);
  hide();
}

QToolButton* TFrameNPagesLayout::PresetButton(int number) const {
  // Group ids equal the preset numbers; a number outside the group gives null.
  return static_cast<QToolButton*>(group_->button(number));
}

// Returns -1 when no preset is checked.
int TFrameNPagesLayout::Pressed() const { return group_->checkedId(); }

void TFrameNPagesLayout::Select(int number) {
  // Without on_select nothing is checked, but the panel still hides.
  if (number >= 0 && number < kLayoutPresetCount && on_select) {
    on_select(number);
    PresetButton(number)->setChecked(true);
  }
  hide();
}

void TFrameNPagesLayout::ChoosePreset(int number) {
  settings::ApplicationSettings* s = settings::CurrentSettings();
  if (s) {
    // The lock covers the writes and the save, and is released at the end of this block, before
    // Select.
    auto lock = app::LockSettingsForChange();
    auto& app = s->app;
    app.PLayoutPageNum = kPresets[number].count;
    app.PLayoutPageOrder = kPresets[number].order;
    app.PGutterSizeX = app.PGutterSizeY = 0;
    app.PMarginLeft = app.PMarginRight = app.PMarginTop = app.PMarginBottom = 0;
    app.SaveToRegistry();
  }
  Select(number);
}

void TFrameNPagesLayout::Synchronise() {
  settings::ApplicationSettings* s = settings::CurrentSettings();
  if (!s) return;
  // A count of 1 maps to preset 0 whatever the stored order. Other counts need both the count and
  // the order to match. When nothing matches, the checked button and the visibility stay as they
  // were.
  if (s->app.PLayoutPageNum == 1) return Select(0);
  for (int i = 0; i < kLayoutPresetCount; ++i)
    if (kPresets[i].count == s->app.PLayoutPageNum && kPresets[i].order == s->app.PLayoutPageOrder) return Select(i);
}

}  // namespace veltrane::ui
