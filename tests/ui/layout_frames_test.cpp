// The layout page's preview against its formulas, its enabling and Reset; the main window's
// picker presets and synchronising.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "platform/registry.h"
#include "settings/application_settings.h"
#include "tests/ui/gui_test_support.h"
#include "ui/frame_layout.h"
#include "ui/frame_npages_layout.h"

using veltrane::settings::ApplicationSettings;
using veltrane::ui::LayoutPreviewInput;
using veltrane::ui::TframeLayout;
using veltrane::ui::TFrameNPagesLayout;

namespace {

// Checks the layout settings frame and the pages-per-sheet picker, over an ApplicationSettings
// made fresh for each test inside a GuiHome. The preview test recomputes where each cell should
// lie on a 150 x 212 picture from the margins, gaps, count and order. It then compares both the
// geometry from ComputeLayoutPreview and the pixels DrawLayoutPreview paints. The frame tests load
// settings, change controls and save them back. The picker tests click presets or call
// Synchronise, then read the on_select callback, the pressed preset, the settings and the
// registry. R rounds to the nearest integer, halves to even under the default rounding mode.
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

class LayoutFramesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;
  // Reset before the home, the reverse of the order they are made in.
  std::unique_ptr<ApplicationSettings> settings_;

 private slots:
  void init() {
    home_ = std::make_unique<veltrane::testing::GuiHome>();
    settings_ = std::make_unique<ApplicationSettings>();
  }
  void cleanup() {
    settings_.reset();
    home_.reset();
  }

  void previewFollowsTheFormulas_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("down");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("gap");
    // Columns: pages per sheet, whether numbering runs down, and one margin and one gap for all
    // sides, in inches.
    QTest::newRow("1") << 1 << false << 0.0 << 0.0;
    QTest::newRow("3 down") << 3 << true << 0.5 << 0.2;
    QTest::newRow("6 across") << 6 << false << 1.0 << 0.3;
    QTest::newRow("16 down") << 16 << true << 0.25 << 0.1;
  }
  // Pixel for pixel: the frame, the silver content area and each red cell outline where the
  // formulas put them, the numbers in page order.
  void previewFollowsTheFormulas() {
    QFETCH(int, count);
    QFETCH(bool, down);
    QFETCH(double, margin);
    QFETCH(double, gap);
    // The picture stands for a page of 8.27 x 11.69 inches, so inches become pixels by W / 8.27
    // across and H / 11.69 down.
    const int W = 150, H = 212;
    LayoutPreviewInput in;
    in.left = in.top = in.right = in.bottom = margin;
    in.gap_x = in.gap_y = gap;
    in.count = count;
    in.down = down;
    QImage picture(W, H, QImage::Format_RGB32);
    veltrane::ui::DrawLayoutPreview(picture, in);
    // One pixel inside the frame on each side: with margin 1.0, x1 = R(150 / 8.27) + 1 = R(18.14)
    // + 1 = 19, and y1 = R(212 / 11.69) + 1 = 19 likewise.
    const int x1 = R(margin / 8.27 * W) + 1, y1 = R(margin / 11.69 * H) + 1;
    const int x2 = R(W - margin / 8.27 * W) - 1, y2 = R(H - margin / 11.69 * H) - 1;
    const int gx = R(gap / 8.27 * W), gy = R(gap / 11.69 * H);
    // 16 is 4 x 4 and 6 is 3 rows by 2 columns in either order; other counts form one column when
    // down and one row across.
    const int rows = count == 16 ? 4 : count == 6 ? 3 : down ? count : 1;
    const int columns = count == 16 ? 4 : count == 6 ? 2 : down ? 1 : count;
    // Cells share the content left after the gaps. For 3 down with margin 0.5 and gap 0.2: y1 =
    // 10, y2 = R(202.93) - 1 = 202, gy = R(3.63) = 4, and h = R((202 - 10 - 8) / 3) = 61.
    const int h = R(double(y2 - y1 - gy * (rows - 1)) / rows);
    const int w = R(double(x2 - x1 - gx * (columns - 1)) / columns);
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(W - 1, H - 1), QColor(Qt::black));
    auto geometry = veltrane::ui::ComputeLayoutPreview(W, H, in);
    QCOMPARE(geometry.content, QRect(QPoint(x1, y1), QPoint(x2, y2)));
    QCOMPARE(int(geometry.cells.size()), rows * columns);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        // Down fills each column top to bottom before the next; across fills each row left to
        // right.
        const int number = down ? j * rows + i + 1 : i * columns + j + 1;
        const QRect cell(x1 + j * (gx + w), y1 + i * (gy + h), w, h);
        QCOMPARE(geometry.cells[size_t(number - 1)], cell);
        // The outline's four corners are red; just inside it the content area is silver.
        for (QPoint corner : {cell.topLeft(), QPoint(cell.x() + w - 1, cell.y()), QPoint(cell.x(), cell.y() + h - 1),
                              QPoint(cell.x() + w - 1, cell.y() + h - 1)})
          QCOMPARE(picture.pixelColor(corner), QColor(Qt::red));
        // Silver is RGB 192, 192, 192, one pixel inside the top-left corner of the red outline.
        QCOMPARE(picture.pixelColor(cell.x() + 1, cell.y() + 1), QColor(192, 192, 192));
        // The page number starts at the cell's centre.
        bool ink = false;
        // Looks in a 12 x 12 square from the cell's centre for dark, non-red ink of the page
        // number. Cells narrower or shorter than 4 pixels are let off.
        for (int dy = 0; dy < 12 && !ink; ++dy)
          for (int dx = 0; dx < 12 && !ink; ++dx) {
            const QPoint p(cell.x() + R(w / 2.0) + dx, cell.y() + R(h / 2.0) + dy);
            if (picture.rect().contains(p) && qGray(picture.pixel(p)) < 110 && qRed(picture.pixel(p)) < 150) ink = true;
          }
        QVERIFY(ink || w < 4 || h < 4);
      }
  }

  void countOneDisablesDistancesButSavesThem() {
    TframeLayout frame(settings_->app, nullptr);
    frame.Load();
    auto* count = frame.findChild<QComboBox*>("cmbNumPerPage");
    auto* gap = frame.findChild<QLineEdit*>("edtGutterX");
    auto* top = frame.findChild<QLineEdit*>("edtMarginTop");
    count->setCurrentText("4");
    QVERIFY(gap->isEnabled() && top->isEnabled());
    gap->setText("0.3");
    top->setText("0.5");
    // Count 1 disables the gaps, margins and order, but the typed values stay in the edits and
    // Save still writes them.
    count->setCurrentText("1");
    QVERIFY(!gap->isEnabled() && !top->isEnabled());
    QVERIFY(!frame.findChild<QRadioButton*>("cmbOrderDown")->isEnabled());
    QVERIFY(!frame.findChild<QGroupBox*>("gbMargin")->isEnabled());
    frame.Save();
    QCOMPARE(settings_->app.PLayoutPageNum, 1);
    QCOMPARE(settings_->app.PGutterSizeX, 0.3);
    QCOMPARE(settings_->app.PMarginTop, 0.5);
  }

  void resetClearsMarginsNotGaps() {
    TframeLayout frame(settings_->app, nullptr);
    frame.Load();
    frame.findChild<QComboBox*>("cmbNumPerPage")->setCurrentText("2");
    frame.findChild<QLineEdit*>("edtGutterY")->setText("0.4");
    for (const char* n : {"edtMarginTop", "edtMarginLeft", "edtMarginRight", "edtMarginBottom"})
      frame.findChild<QLineEdit*>(n)->setText("1.5");
    // Reset sets the four margins to 0 and leaves the gaps as typed.
    QTest::mouseClick(frame.findChild<QAbstractButton*>("btnReset"), Qt::LeftButton);
    for (const char* n : {"edtMarginTop", "edtMarginLeft", "edtMarginRight", "edtMarginBottom"})
      QCOMPARE(frame.findChild<QLineEdit*>(n)->text(), QString("0"));
    QCOMPARE(frame.findChild<QLineEdit*>("edtGutterY")->text(), QString("0.4"));
    // Keys other than digits, point, minus and the decimal separator are dropped.
    auto* gap = frame.findChild<QLineEdit*>("edtGutterX");
    gap->clear();
    // The letters are dropped one keystroke at a time, leaving 1.5.
    QTest::keyClicks(gap, "1a.5x");
    QCOMPARE(gap->text(), QString("1.5"));
  }

  void presetStoresCountOrderAndZeroDistances() {
    // A nonzero left margin and horizontal gap, so that the preset's zeroing shows.
    settings_->app.PMarginLeft = settings_->app.PGutterSizeX = 0.5;
    TFrameNPagesLayout picker(nullptr);
    int selected = -1;
    picker.on_select = [&](int n) { selected = n; };
    picker.show();
    // Preset 8 is six per sheet, horizontal, as its tooltip reads. Clicking it reports 8, stores
    // count 6 and order 0, zeroes the distances, hides the picker and writes the count to the
    // registry.
    QTest::mouseClick(picker.PresetButton(8), Qt::LeftButton);
    QCOMPARE(selected, 8);
    QCOMPARE(picker.PresetButton(8)->toolTip(), QString("6 Sheets Per Page, Order: Horizontal"));
    QCOMPARE(settings_->app.PLayoutPageNum, 6);
    QCOMPARE(settings_->app.PLayoutPageOrder, 0);
    QCOMPARE(settings_->app.PMarginLeft, 0.0);
    QCOMPARE(settings_->app.PGutterSizeX, 0.0);
    QVERIFY(picker.isHidden());
    veltrane::platform::Registry reg(veltrane::platform::Hive::CurrentUser);
    QVERIFY(reg.OpenKeyReadOnly(veltrane::settings::kSettingsKey));
    // value_or(0) makes a missing registry value fail the comparison.
    QCOMPARE(reg.ReadDWord("PLayoutPageNum").value_or(0), 6u);
  }

  void synchroniseShowsTheStoredPreset_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("expected");
    // Stored count and order, and the preset expected pressed; -1 means no preset matches, as for
    // 5.
    QTest::newRow("9 down") << 9 << 1 << 9;
    QTest::newRow("6 across") << 6 << 0 << 8;
    QTest::newRow("1 down") << 1 << 1 << 0;
    QTest::newRow("5: none") << 5 << 0 << -1;
  }
  void synchroniseShowsTheStoredPreset() {
    QFETCH(int, count);
    QFETCH(int, order);
    QFETCH(int, expected);
    TFrameNPagesLayout picker(nullptr);
    int selected = -1;
    picker.on_select = [&](int n) { selected = n; };
    // Preset 3 is pressed first, so the case with no match can show that it stays pressed.
    picker.PresetButton(3)->setChecked(true);
    picker.show();
    settings_->app.PLayoutPageNum = count;
    settings_->app.PLayoutPageOrder = order;
    picker.Synchronise();
    if (expected < 0) {  // nothing pressed changes, and the picker stays as it was
      QCOMPARE(selected, -1);
      QCOMPARE(picker.Pressed(), 3);
      QVERIFY(picker.isVisible());
      return;
    }
    QCOMPARE(selected, expected);
    QCOMPARE(picker.Pressed(), expected);
    QVERIFY(picker.isHidden());
  }

  void customizeCallsTheOwner() {
    TFrameNPagesLayout picker(nullptr);
    bool called = false;
    picker.on_customize = [&] { called = true; };
    // Clicking Customize calls the owner's on_customize callback, without the picker being shown.
    QTest::mouseClick(picker.findChild<QAbstractButton*>("btnCustomize"), Qt::LeftButton);
    QVERIFY(called);
  }
};

QTEST_MAIN(LayoutFramesTest)
#include "layout_frames_test.moc"
