// Every page of the options dialog drawn as a user sees it: not blank, no text cut off. With
// VELTRANE_SCREENSHOT_DIR set the pictures are kept there (tests/scripts/gui_options_screenshots.sh
// runs this under a real X server at scale 1 and 2).
#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "settings/application_settings.h"
#include "settings/language.h"
#include "tests/ui/gui_test_support.h"
#include "ui/frame_npages_layout.h"
#include "ui/image_dialog.h"
#include "ui/option_dialog.h"
#include "ui/text_set_dialog.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

namespace {

// Samples every second pixel in both directions and returns as soon as more than 16 colours are
// seen, since callers only ask for more than 4; a blank window of one colour gives 1.
int DistinctColours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      seen.insert(image.pixel(x, y));
      if (seen.size() > 16) return seen.size();
    }
  return seen.size();
}

// Texts shorter than they need: a label or button narrower or lower than its smallest size.
QStringList Clipped(QWidget* page) {
  QStringList clipped;
  // Widgets hidden relative to the page, such as those on other tabs, and empty texts are skipped;
  // a widget counts as cut off when either its width or its height is below its minimum size hint.
  auto check = [&](QWidget* w, const QString& text) {
    if (!w->isVisibleTo(page) || text.isEmpty()) return;
    const QSize need = w->minimumSizeHint();
    if (w->width() < need.width() || w->height() < need.height())
      clipped << QString("%1 \"%2\" %3x%4 < %5x%6").arg(w->objectName(), text).arg(w->width()).arg(w->height())
                     .arg(need.width()).arg(need.height());
  };
  // findChildren searches recursively, and QAbstractButton covers check boxes, radio buttons and
  // push buttons alike.
  for (auto* l : page->findChildren<QLabel*>()) check(l, l->text());
  for (auto* b : page->findChildren<QAbstractButton*>()) check(b, b->text());
  return clipped;
}

}  // namespace

class OptionsScreenshotsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;
  // Left empty when the environment variable is unset, in which case no picture is saved.
  QString folder_;

  // A window drawn not blank and with no text cut off, kept as <name>-scale<n>.png.
  void ShowsWhole(QWidget& window, const char* name) {
    window.show();
    // Waiting for exposure makes the grab show a painted window, not an unpainted one.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QVERIFY(DistinctColours(shot) > 4);
    const QStringList clipped = Clipped(&window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
    // The scale in the name is the device pixel ratio, so a ratio of 2 gives
    // "image-editor-scale2.png".
    if (!folder_.isEmpty())
      QVERIFY(shot.save(QString("%1/%2-scale%3.png").arg(folder_, name).arg(window.devicePixelRatioF())));
  }

 private slots:
  void initTestCase() {
    veltrane::settings::LoadLanguage();
    home_ = std::make_unique<veltrane::testing::GuiHome>();
    folder_ = qEnvironmentVariable("VELTRANE_SCREENSHOT_DIR");
    // mkpath also creates any missing parent folders.
    if (!folder_.isEmpty()) QDir().mkpath(folder_);
  }
  void cleanupTestCase() { home_.reset(); }

  void everyPageShowsWhole() {
    veltrane::settings::ApplicationSettings settings;
    veltrane::ui::TfrmOption dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString scale = QString::number(dialog.devicePixelRatioF());
    // The dialog must open at least as large as its own minimum size hint.
    QVERIFY(dialog.width() >= dialog.minimumSizeHint().width());
    QVERIFY(dialog.height() >= dialog.minimumSizeHint().height());
    for (int i = 0; i < dialog.Tabs()->count(); ++i) {
      dialog.Tabs()->setCurrentIndex(i);
      // The short wait lets the newly current tab paint before the dialog is grabbed.
      QTest::qWait(30);
      const QImage shot = dialog.grab().toImage();
      const QString page = dialog.Tabs()->widget(i)->objectName();
      QVERIFY2(DistinctColours(shot) > 4, qPrintable(page + " is blank"));
      // Only the current tab's widgets are checked for cut-off text, while the picture covers the
      // whole dialog.
      const QStringList clipped = Clipped(dialog.Tabs()->widget(i));
      QVERIFY2(clipped.isEmpty(), qPrintable(page + ": " + clipped.join("; ")));
      if (!folder_.isEmpty())
        QVERIFY(shot.save(QString("%1/options-%2-%3-scale%4.png").arg(folder_).arg(i).arg(page, scale)));
    }
  }

  void textEditorShowsWhole() {
    veltrane::watermark::TWaterMark entry("Draft", 0);
    veltrane::watermark::TWatermarkList list;
    // The font list path lies in the test home folder.
    veltrane::ui::TfrmTextSet editor(entry, true, list, home_->Path() / "FontList.txt", nullptr);
    ShowsWhole(editor, "text-editor");
  }

  void imageEditorShowsWhole() {
    veltrane::watermark::TWaterMark entry("Seal", veltrane::watermark::kImageKind);
    veltrane::watermark::TWatermarkList list;
    veltrane::ui::TfrmImage editor(entry, true, list, nullptr);
    ShowsWhole(editor, "image-editor");
  }

  void layoutPickerShowsWhole() {
    veltrane::settings::ApplicationSettings settings;
    veltrane::ui::TFrameNPagesLayout picker(nullptr);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    const QImage shot = picker.grab().toImage();
    QVERIFY(DistinctColours(shot) > 4);
    QVERIFY(Clipped(&picker).isEmpty());
    if (!folder_.isEmpty())
      QVERIFY(shot.save(QString("%1/layout-picker-scale%2.png").arg(folder_).arg(picker.devicePixelRatioF())));
  }
};

QTEST_MAIN(OptionsScreenshotsTest)
#include "options_screenshots_test.moc"
