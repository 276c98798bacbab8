// The image watermark editor: its working copy, the picture it reads, units and limits, the
// checks on OK, its language section and its preview against an independent render.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>
#include <memory>

#include "settings/language.h"
#include "tests/ui/gui_test_support.h"
#include "tests/ui/language_test_support.h"
#include "ui/image_dialog.h"
#include "ui/watermark_preview.h"
#include "watermark/base64.h"
#include "watermark/image_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

using veltrane::testing::AnswerNextBox;
using veltrane::testing::SeenBox;
using veltrane::ui::TfrmImage;
namespace wm = veltrane::watermark;

// Exercises the image watermark editor TfrmImage over entries built in each test, with a fresh
// GuiHome and a 120 x 60 PNG drawn in init. The editor works on a working copy of the entry. Tests
// change controls found by object name and read the working copy. The entry itself changes on
// accept(), while reject() and a refused OK leave it as it was. A picture enters through the image
// edit as typed text, which makes the editor load and encode the file. The last test stamps a
// preview PDF, checks its render against pdftoppm, and checks the editor's own preview page.
class ImageDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;
  // Rewritten in every init under that test's home.
  QString picture_;  // 120 x 60 pixels: a red left half, a blue right half

  // Casts the generic entry to its image part without a check, so the entry must be of kImageKind,
  // as every entry built here is.
  static wm::ImageWatermark& Image(wm::TWaterMark& e) { return *e.As<wm::ImageWatermark>(); }
  // Names the picture in the image edit as typing would.
  static void TypePicture(TfrmImage& editor, const QString& file) {
    auto* edit = editor.findChild<QLineEdit*>("edtImage");
    edit->setText(file);
    // setText does not emit textEdited, which Qt sends only for user edits, so the signal is
    // emitted by hand to reach the editor's handler.
    emit edit->textEdited(file);
  }

 private slots:
  // Loaded once for the whole run; LangString and FormatMessage below read the texts it loads.
  void initTestCase() { veltrane::settings::LoadLanguage(); }
  void init() {
    home_ = std::make_unique<veltrane::testing::GuiHome>();
    // A blue fill with the left 60 columns painted red gives two 60 x 60 halves that the preview
    // test can count by colour.
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The temporary QPainter ends its painting at the end of this statement, before the picture is
    // saved.
    QPainter(&picture).fillRect(0, 0, 60, 60, Qt::red);
    picture_ = QString::fromStdString((home_->Path() / "logo.png").string());
    QVERIFY(picture.save(picture_));
  }
  void cleanup() { home_.reset(); }

  void cancelChangesNothingOkWritesTheCopy() {
    wm::TWaterMark entry("Logo", wm::kImageKind);
    wm::TWatermarkList list;
    {
      TfrmImage editor(entry, false, list, nullptr);
      QVERIFY(!editor.findChild<QPushButton*>("btnOK")->isEnabled());  // no picture yet
      TypePicture(editor, picture_);
      QVERIFY(!editor.WorkingCopy().ImageSteam.empty());
      QVERIFY(editor.findChild<QPushButton*>("btnOK")->isEnabled());
      editor.findChild<QSpinBox*>("edtRotation")->setValue(-90);
      // Rejecting after a loaded picture and a rotation change must leave the entry with no
      // picture and rotation 0.
      editor.reject();
    }
    QVERIFY(Image(entry).ImageSteam.empty());
    QCOMPARE(Image(entry).Rotation, 0);
    TfrmImage editor(entry, false, list, nullptr);
    TypePicture(editor, picture_);
    // The picture's size in pixels, shown in the unit (inches), and the edit emptied again.
    QCOMPARE(editor.WorkingCopy().imagewidth, 120);
    QCOMPARE(editor.WorkingCopy().imageheight, 60);
    // 120 pixels show as 1.67 inches: 120 / 72 = 1.666..., rounded to two places, so a pixel
    // counts as a point here.
    QCOMPARE(editor.findChild<QLineEdit*>("edtWidth")->text(), QString("1.67"));
    // The edit is emptied after loading; the picture is kept as encoded bytes in the working copy.
    QCOMPARE(editor.findChild<QLineEdit*>("edtImage")->text(), QString());
    editor.findChild<QSpinBox*>("edtRotation")->setValue(-90);
    editor.findChild<QLineEdit*>("edtName")->setText("Seal");
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(entry.Name, std::string("Seal"));
    QCOMPARE(Image(entry).Rotation, -90);  // not brought into 0-359
    QCOMPARE(Image(entry).imagewidth, 120);
    std::ifstream in(picture_.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stored ImageSteam is Base64 of exactly the file's bytes; value_or("") turns a failed
    // decode into an empty string that cannot match the file.
    QCOMPARE(wm::DecodeBase64(Image(entry).ImageSteam).value_or(""), bytes);
  }

  void unitsLimitsAndKeys() {
    wm::TWaterMark entry("U", wm::kImageKind);
    auto& image = Image(entry);
    image.Percentage = false;
    image.Unitofwm = wm::wmu_inch;
    // Stored in points: width 144 and margins of 72 on the left and 36 on the right.
    image.imagewidth = 144;
    image.marLeft = 72;
    image.marRight = 36;
    wm::TWatermarkList list;
    TfrmImage editor(entry, false, list, nullptr);
    auto* width = editor.findChild<QLineEdit*>("edtWidth");
    // 144 points show as 2.00 inches (144 / 72).
    QCOMPARE(width->text(), QString("2.00"));
    QCOMPARE(editor.findChild<QSpinBox*>("upWidth")->maximum(), 800);
    QCOMPARE(editor.findChild<QSpinBox*>("upleft")->maximum(), 9);
    editor.findChild<QComboBox*>("cbUnit")->setCurrentIndex(wm::wmu_milli);
    // In millimetres 2 inches show as 50.88 and 72 points as 25.44, so the editor counts 25.44 mm
    // to the inch.
    QCOMPARE(width->text(), QString("50.88"));
    QCOMPARE(editor.findChild<QLineEdit*>("edtleft")->text(), QString("25.44"));
    QCOMPARE(editor.findChild<QSpinBox*>("upleft")->maximum(), 207);
    // Only the display changes with the unit; the working copy keeps its value in points.
    QCOMPARE(editor.WorkingCopy().imagewidth, 144);  // shown in another unit, stored the same
    editor.findChild<QComboBox*>("cbUnit")->setCurrentIndex(wm::wmu_point);
    QCOMPARE(width->text(), QString("144"));
    QTest::keyClicks(width, ".5");  // no point in points
    // The point is dropped and the 5 is appended, so 144 becomes 1445 and goes straight into the
    // working copy.
    QCOMPARE(width->text(), QString("1445"));
    QCOMPARE(editor.WorkingCopy().imagewidth, 1445);
    // 600 points on the left with 36 on the right: at most 565 - 36.
    auto* left = editor.findChild<QLineEdit*>("edtleft");
    left->clear();
    QTest::keyClicks(left, "600");
    // The typed 600 is clamped to 529 as it is entered, and the working copy holds the clamped
    // value.
    QCOMPARE(left->text(), QString("529"));
    QCOMPARE(editor.WorkingCopy().marLeft, 529.0);
    // Percentage shows the margin as a share of 585 points: 529 / 585 = 0.904, shown as 90, and
    // the spin box limit becomes 100.
    editor.findChild<QCheckBox*>("cboxPercentage")->setChecked(true);
    QCOMPARE(left->text(), QString("90"));  // 529 of 585 points
    QCOMPARE(editor.findChild<QSpinBox*>("upleft")->maximum(), 100);
  }

  void fitAndStretchExcludeEachOther() {
    wm::TWaterMark entry("L", wm::kImageKind);
    wm::TWatermarkList list;
    TfrmImage editor(entry, false, list, nullptr);
    auto* fit = editor.findChild<QCheckBox*>("cboxFit");
    auto* stretch = editor.findChild<QCheckBox*>("cboxStrecth");
    QVERIFY(!fit->isChecked() && !stretch->isChecked());  // wm_origin
    QVERIFY(editor.findChild<QLineEdit*>("edtWidth")->isEnabled());
    QVERIFY(editor.findChild<QWidget*>("btnMM")->isEnabled());
    // Fit and stretch behave as exclusive options that may both be off; both off is the wm_origin
    // layout.
    fit->setChecked(true);
    QCOMPARE(editor.WorkingCopy().Layout, wm::wm_fit);
    // Checking stretch unchecks fit and disables the width and height controls and btnMM.
    stretch->setChecked(true);
    QVERIFY(!fit->isChecked());
    QCOMPARE(editor.WorkingCopy().Layout, wm::wm_strech);
    QVERIFY(!editor.findChild<QLineEdit*>("edtWidth")->isEnabled());
    QVERIFY(!editor.findChild<QSpinBox*>("upHeight")->isEnabled());
    QVERIFY(!editor.findChild<QWidget*>("btnMM")->isEnabled());
    // Unchecking the one checked box returns to wm_origin and enables btnMM again.
    stretch->setChecked(false);
    QCOMPARE(editor.WorkingCopy().Layout, wm::wm_origin);
    QVERIFY(editor.findChild<QWidget*>("btnMM")->isEnabled());
  }

  // Each check of OK with its message; the editor stays open and keeps what was entered.
  void checksOnOk() {
    wm::TWatermarkList list;
    // An existing text entry named Approved, for the duplicate-name case.
    list.Add(std::make_shared<wm::TWaterMark>("Approved", wm::kTextKind));
    struct Case {
      const char* name;
      bool picture;
      int message;
    } cases[] = {{"Fresh", false, 76}, {"", true, 75}, {"APPROVED", true, 74}};
    for (const Case& c : cases) {
      wm::TWaterMark added(c.name, wm::kImageKind);
      TfrmImage editor(added, true, list, nullptr);
      if (c.picture) TypePicture(editor, picture_);
      editor.findChild<QSpinBox*>("edtRotation")->setValue(45);
      SeenBox seen;
      // Arms the next message box to be answered and recorded into seen, so it must come before
      // accept().
      AnswerNextBox(seen);
      editor.accept();
      QVERIFY2(seen.shown, c.name);
      QCOMPARE(seen.title, QString("Warnning"));
      QCOMPARE(seen.icon, QMessageBox::Warning);
      // The expected text is the language string with the entry's name filled in, even when that
      // name is empty.
      const std::string expected = veltrane::settings::FormatMessage(veltrane::settings::LangString(c.message), {c.name});
      QCOMPARE(seen.text, QString::fromStdString(expected));
      QVERIFY(editor.result() != QDialog::Accepted);
      // The refused editor still holds rotation 45 in its working copy, while the entry itself has
      // no picture.
      QCOMPARE(editor.WorkingCopy().Rotation, 45);
      QVERIFY(Image(added).ImageSteam.empty());
    }
    // A file that is no picture is refused once, with the reason.
    const auto text = home_->Path() / "notes.png";
    // A .png name with text content, so the file name alone does not make it a picture.
    std::ofstream(text) << "not a picture";
    wm::TWaterMark added("Fresh", wm::kImageKind);
    TfrmImage editor(added, true, list, nullptr);
    SeenBox seen;
    // Armed before typing: the refusal comes when the file is loaded, not on OK.
    AnswerNextBox(seen);
    TypePicture(editor, QString::fromStdString(text.string()));
    QVERIFY(seen.shown);
    QVERIFY2(seen.text.contains("notes.png"), qPrintable(seen.text));
    QVERIFY(editor.WorkingCopy().ImageSteam.empty());
    QVERIFY(!editor.findChild<QPushButton*>("btnOK")->isEnabled());
  }

  void secondLanguageChangesItsTexts() {
    QStringList english_left;
    {
      // Only the [frmImage] and [Strings] sections are marked; leaving the block removes the file
      // and selects English again.
      veltrane::testing::MarkedLanguage marked("VeltraneImageTest", {"[frmImage]", "[Strings]"});
      wm::TWaterMark entry("L", wm::kImageKind);
      wm::TWatermarkList list;
      TfrmImage editor(entry, true, list, nullptr);
      // Records each shown text that does not begin with the mark, with where it was found; empty
      // texts pass.
      auto check = [&](const QString& where, const QString& shown) {
        if (!marked.Marked(shown)) english_left << where + ": " + shown;
      };
      check("window", editor.windowTitle());
      for (auto* w : editor.findChildren<QAbstractButton*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) check(w->objectName(), w->text());
      for (auto* w : editor.findChildren<QLabel*>()) check(w->objectName(), w->text());
      for (auto* w : editor.findChildren<QGroupBox*>()) check(w->objectName(), w->title());
      auto* unit = editor.findChild<QComboBox*>("cbUnit");
      for (int i = 0; i < unit->count(); ++i) check("cbUnit", unit->itemText(i));
    }
    // Checked after the block so English is back even when the check fails; the message lists
    // every unmarked text.
    QVERIFY2(english_left.isEmpty(), qPrintable(english_left.join("\n")));
  }

  // The preview is the real stamp: the same page as pdftoppm renders it, with the picture in it,
  // and the editor shows it over the page picture "Background.bmp".
  void previewMatchesAnIndependentRender() {
    // Skipped where pdftoppm is not found by the shell, since the comparison needs its render.
    if (std::system("command -v pdftoppm >/dev/null") != 0) QSKIP("needs pdftoppm");
    wm::TWaterMark entry("P", wm::kImageKind);
    std::ifstream in(picture_.toStdString(), std::ios::binary);
    // The picture is embedded as Base64 and drawn at 240 x 120 points, twice its pixel size,
    // turned by 30.
    Image(entry).ImageSteam = wm::EncodeBase64(std::string((std::istreambuf_iterator<char>(in)), {}));
    Image(entry).imagewidth = 240;
    Image(entry).imageheight = 120;
    Image(entry).Rotation = 30;
    const auto pdf = home_->Path() / "stamped.pdf";
    std::string error;
    QVERIFY2(veltrane::ui::StampPreviewPage(Image(entry), pdf, &error), error.c_str());
    const QImage ours = veltrane::ui::RenderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ours.size(), QSize(595, 841));
    // Counts strongly red and strongly blue pixels; white and grey fail both tests, while the
    // thresholds leave room for smoothed edges.
    auto count = [](const QImage& page, int& red, int& blue) {
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const QRgb a = page.pixel(x, y);
          if (qRed(a) > 200 && qBlue(a) < 60) ++red;
          if (qBlue(a) > 200 && qRed(a) < 60) ++blue;
        }
    };
    int red = 0, blue = 0;
    count(ours, red, blue);
    // Both halves of 120 x 120 points each, whole.
    QVERIFY2(red > 13000 && blue > 13000, qPrintable(QString("%1 %2").arg(red).arg(blue)));
    // Mean difference from pdftoppm's render of the same PDF; a negative result counts as failure
    // too.
    const double mean = veltrane::testing::MeanDifferenceFromPdftoppm(pdf, ours);
    QVERIFY2(mean >= 0 && mean < 1.0, qPrintable(QString::number(mean)));

    wm::TWatermarkList list;
    TfrmImage editor(entry, false, list, nullptr);
    // The editor produces its preview page after construction, so the test polls until it is not
    // null.
    QTRY_VERIFY(!editor.PreviewPage().isNull());
    QCOMPARE(editor.PreviewPage().size(), QSize(595, 841));
    std::string paper_error;
    const QImage paper = veltrane::ui::PreviewPaper(&paper_error);
    QVERIFY2(!paper.isNull(), paper_error.c_str());
    // A corner away from the picture and the margin outline shows the page picture; the picture
    // lies on it whole.
    QCOMPARE(editor.PreviewPage().pixel(20, 20), paper.pixel(0, 0));
    int shown_red = 0, shown_blue = 0;
    count(editor.PreviewPage(), shown_red, shown_blue);
    // (Blue counts the dotted margin outline too.)
    QVERIFY2(std::abs(shown_red - red) < 200, qPrintable(QString("%1 %2").arg(shown_red).arg(red)));
  }
};

QTEST_MAIN(ImageDialogTest)
#include "image_dialog_test.moc"
