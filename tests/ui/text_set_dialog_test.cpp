// The text watermark editor: its working copy, units and percentages, the margin check, the
// font list and the checks on OK.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>
#include <memory>

#include "settings/language.h"
#include "tests/ui/gui_test_support.h"
#include "ui/text_set_dialog.h"
#include "ui/watermark_preview.h"
#include "ui/watermark_units.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark.h"
#include "watermark/watermark_list.h"

using veltrane::testing::AnswerNextBox;
using veltrane::testing::SeenBox;
using veltrane::ui::TfrmTextSet;
namespace wm = veltrane::watermark;

class TextSetDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<veltrane::testing::GuiHome> home_;
  // The font list file lives in a home folder that is new for each test, so every test starts
  // without one.
  std::filesystem::path fonts_;

  // Valid only for text entries; every entry in these tests is created with kind 0.
  static wm::TextWatermark& Text(wm::TWaterMark& e) { return *e.As<wm::TextWatermark>(); }

 private slots:
  void initTestCase() { veltrane::settings::LoadLanguage(); }
  void init() {
    home_ = std::make_unique<veltrane::testing::GuiHome>();
    fonts_ = home_->Path() / "FontList.txt";
  }
  void cleanup() { home_.reset(); }

  void unitsAndPercentages() {
    using veltrane::ui::ShowMargin;
    // Absolute margins are held in points: 72 shows as 1.00 in inches and as 25.44 in millimetres,
    // with two decimals.
    QCOMPARE(ShowMargin(72, 841, false, wm::wmu_milli).text, QString("25.44"));
    QCOMPARE(ShowMargin(72, 841, false, wm::wmu_inch).text, QString("1.00"));
    // As a percentage of the page height, 84 of 841 shows as 10; a stored value of 1 or less is
    // read as a fraction, so 0.25 shows as 25 and 0.5 of 841 shows as 420 points.
    QCOMPARE(ShowMargin(84, 841, true, wm::wmu_inch).text, QString("10"));
    QCOMPARE(ShowMargin(0.25, 585, true, wm::wmu_inch).text, QString("25"));
    QCOMPARE(ShowMargin(0.5, 841, false, wm::wmu_point).text, QString("420"));
    // Reading works the other way: "120" percent is clamped to the fraction 0.99, text that is not
    // a number gives 0, and 1.5 inches gives 108 points.
    QCOMPARE(veltrane::ui::ReadMargin("120", true, wm::wmu_inch), 0.99);
    QCOMPARE(veltrane::ui::ReadMargin("x", true, wm::wmu_inch), 0.0);
    QCOMPARE(veltrane::ui::ReadMargin("1.5", false, wm::wmu_inch), 108.0);
    // 120 % on top with a bottom of 10 % becomes 85; below the limit it stands.
    QCOMPARE(veltrane::ui::CheckedMargin(120, 10, true, true, wm::wmu_inch), 85);
    // -1 means that the value stands as typed.
    QCOMPARE(veltrane::ui::CheckedMargin(80, 10, true, true, wm::wmu_inch), -1);
    QCOMPARE(veltrane::ui::CheckedMargin(600, 0, false, false, wm::wmu_point), 565);
    // These millimetre maxima are the spin box limits checked again in
    // unitSwitchShowsTheSameMargin.
    const auto mm = veltrane::ui::LimitsFor(false, wm::wmu_milli);
    QCOMPARE(mm.top_bottom_max, 298);
    QCOMPARE(mm.left_right_max, 207);
  }

  // The editor works on a copy, so rejecting it leaves the entry untouched, while accepting writes
  // the text, the rotation and the name back.
  void cancelChangesNothingOkWritesTheCopy() {
    wm::TWaterMark entry("Draft", 0);
    wm::TWatermarkList list;
    {
      TfrmTextSet editor(entry, false, list, fonts_, nullptr);
      auto* text = editor.findChild<QLineEdit*>("edttext");
      text->setText("CONFIDENTIAL");
      // setText alone does not emit textEdited, so the signal is emitted by hand, as a user's
      // typing would.
      emit text->textEdited(text->text());
      editor.findChild<QSpinBox*>("edtRotation")->setValue(-90);
      QCOMPARE(editor.WorkingCopy().Text, std::string("CONFIDENTIAL"));
      editor.reject();
    }
    // After reject, the entry still holds the default text it was constructed with.
    QCOMPARE(Text(entry).Text, std::string("ko-ra watermark"));
    TfrmTextSet editor(entry, false, list, fonts_, nullptr);
    auto* text = editor.findChild<QLineEdit*>("edttext");
    text->setText("CONFIDENTIAL");
    emit text->textEdited(text->text());
    editor.findChild<QSpinBox*>("edtRotation")->setValue(-90);
    editor.findChild<QLineEdit*>("edttextname")->setText("Secret");
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(Text(entry).Text, std::string("CONFIDENTIAL"));
    // The rotation of -90 entered in the spin box is stored as 270.
    QCOMPARE(Text(entry).Rotation, 270);
    QCOMPARE(entry.Name, std::string("Secret"));
  }

  void unitSwitchShowsTheSameMargin() {
    wm::TWaterMark entry("M", 0);
    Text(entry).Percentage = false;
    Text(entry).Unitofwm = wm::wmu_inch;
    Text(entry).marTop = 72;
    Text(entry).marBottom = 84;
    wm::TWatermarkList list;
    TfrmTextSet editor(entry, false, list, fonts_, nullptr);
    auto* top = editor.findChild<QLineEdit*>("edttop");
    QCOMPARE(top->text(), QString("1.00"));
    // Passing the enum as the index relies on the combo's items being in the order of the unit
    // values.
    editor.findChild<QComboBox*>("cbunit")->setCurrentIndex(wm::wmu_milli);
    QCOMPARE(top->text(), QString("25.44"));
    QCOMPARE(editor.findChild<QSpinBox*>("uptop")->maximum(), 298);
    editor.findChild<QCheckBox*>("cbPercentage")->setChecked(true);
    // The bottom margin of 84 points of an 841-point page shows as 10 percent.
    QCOMPARE(editor.findChild<QLineEdit*>("edtbottom")->text(), QString("10"));
    QCOMPARE(editor.findChild<QSpinBox*>("uptop")->maximum(), 100);
    // Typing 120 on top with a bottom of 10: 85.
    top->clear();
    // With the bottom at 10 percent, the typed 120 is corrected to 85 at once.
    QTest::keyClicks(top, "120");
    QCOMPARE(top->text(), QString("85"));
    QTest::keyClicks(top, ".");  // no point in percentages
    QCOMPARE(top->text(), QString("85"));
  }

  void fontChoiceSetsStandardFontAndEmbedding() {
    // The file uses CRLF endings: fourteen standard font names, then one other font.
    std::ofstream(fonts_) << "Courier\r\nCourierBold\r\nCourierBoldOblique\r\nCourierOblique\r\nHelvetica\r\n"
                             "HelveticaBold\r\nHelveticaBoldOblique\r\nHelveticaOblique\r\nTimesRoman\r\nTimesBold\r\n"
                             "TimesItalic\r\nTimesBoldItalic\r\nSymbol\r\nZapfDingbats\r\nDejaVu Sans\r\n";
    wm::TWaterMark entry("F", 0);
    wm::TWatermarkList list;
    TfrmTextSet editor(entry, false, list, fonts_, nullptr);
    auto* font = editor.findChild<QComboBox*>("cbFont");
    // Fifteen items for fifteen lines, so the combo adds no entries of its own.
    QCOMPARE(font->count(), 15);  // exactly the file's lines
    // Courier is picked first so that choosing Helvetica is a real change of item, whatever item
    // was current before.
    font->setCurrentText("Courier");
    font->setCurrentText("Helvetica");
    // 4 is Helvetica's zero-based line in the file, and a standard font cannot be embedded; a font
    // outside the list gives -1, keeps its name and allows embedding.
    QCOMPARE(editor.WorkingCopy().StandardFont, 4);
    QVERIFY(!editor.findChild<QCheckBox*>("cbEmbed")->isEnabled());
    font->setCurrentText("DejaVu Sans");
    QCOMPARE(editor.WorkingCopy().StandardFont, -1);
    QCOMPARE(editor.WorkingCopy().fontname, std::string("DejaVu Sans"));
    QVERIFY(editor.findChild<QCheckBox*>("cbEmbed")->isEnabled());
  }

  void fontListIsWrittenOnce() {
    wm::TWaterMark entry("F", 0);
    wm::TWatermarkList list;
    { TfrmTextSet editor(entry, false, list, fonts_, nullptr); }
    std::ifstream in(fonts_);
    std::string first;
    std::getline(in, first);
    // The editor created the missing file; getline strips only the newline, so the line keeps its
    // carriage return.
    QCOMPARE(first, std::string("Courier\r"));
  }

  void namesOnOk() {
    wm::TWatermarkList list;
    list.Add(std::make_shared<wm::TWaterMark>("Approved", 0));
    wm::TWaterMark added("APPROVED", 0);
    {
      TfrmTextSet editor(added, true, list, fonts_, nullptr);
      SeenBox seen;
      // seen records the next message box that is shown: whether it appeared, its title and its
      // text.
      AnswerNextBox(seen);
      editor.accept();
      QVERIFY(seen.shown);
      QCOMPARE(seen.title, QString("Warnning"));
      QVERIFY(seen.text.contains("APPROVED"));
      // Adding "APPROVED" while "Approved" exists counts as a clash, so the box is shown and the
      // dialog stays open.
      QVERIFY(editor.result() != QDialog::Accepted);
      editor.findChild<QLineEdit*>("edttextname")->clear();
      // With the name empty, OK is disabled.
      QVERIFY(!editor.findChild<QPushButton*>("btnOK")->isEnabled());
    }
    // Renaming an existing entry to a taken name is accepted.
    wm::TWaterMark existing("Other", 0);
    TfrmTextSet editor(existing, false, list, fonts_, nullptr);
    editor.findChild<QLineEdit*>("edttextname")->setText("approved");
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(existing.Name, std::string("approved"));
  }

  // The preview is the real stamp: the same page as pdftoppm renders it, with the text in it.
  void previewMatchesAnIndependentRender() {
    if (std::system("command -v pdftoppm >/dev/null") != 0) QSKIP("needs pdftoppm");
    wm::TWaterMark entry("P", 0);
    Text(entry).Text = "PREVIEW";
    Text(entry).fontsize = 72;
    Text(entry).Rotation = 30;
    const auto pdf = home_->Path() / "stamped.pdf";
    std::string error;
    QVERIFY2(veltrane::ui::StampPreviewPage(Text(entry), pdf, &error), error.c_str());
    const QImage ours = veltrane::ui::RenderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
    // The preview page is 585 x 841, the page size used in the margin examples above.
    QCOMPARE(ours.size(), QSize(585, 841));
    // Pixels darker than grey level 200 count as ink; more than 500 of them shows the text was
    // drawn.
    int inked = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x)
        if (qGray(ours.pixel(x, y)) < 200) ++inked;
    QVERIFY2(inked > 500, qPrintable(QString::number(inked)));
    const double mean = veltrane::testing::MeanDifferenceFromPdftoppm(pdf, ours);
    // A negative mean also fails this check.
    QVERIFY2(mean >= 0 && mean < 1.0, qPrintable(QString::number(mean)));
    // The editor shows it once it has drawn.
    wm::TWatermarkList list;
    TfrmTextSet editor(entry, false, list, fonts_, nullptr);
    // QTRY_VERIFY polls until the preview exists, or until its default timeout runs out.
    QTRY_VERIFY(!editor.PreviewPage().isNull());
  }

  // The drawer's shadow and link border reach the preview, as they reach the output.
  void previewShowsShadowAndLinkBorder() {
    wm::TWaterMark entry("S", 0);
    auto& text = Text(entry);
    text.Text = "SHADOW";
    text.fontsize = 60;
    text.Layout = wm::wm_fit;
    // The low byte holds red, as the comments mark; the red text matches neither the green test
    // nor the black test below.
    text.fontcolor = 0x0000FF;     // red
    text.Shadowuse = true;
    text.shadowColor = 0x00C000;  // green
    text.Shadowopacity = 255;
    text.shadowdistance = 8;
    text.LinkAdd = true;
    text.LinkIsWeb = true;
    text.LinkWeb = "https://example.org/";
    text.LinkBorder = true;
    std::string error;
    const QImage page = veltrane::ui::WatermarkPreview(text, &error);
    QVERIFY2(!page.isNull(), error.c_str());
    // Green pixels (green over 150, red under 80) come from the shadow, and near-black pixels come
    // from the link border.
    int green = 0, black = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        if (qGreen(p) > 150 && qRed(p) < 80) ++green;
        if (qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50) ++black;
      }
    QVERIFY2(green > 1000, qPrintable(QString::number(green)));  // the shadow
    QVERIFY2(black > 400, qPrintable(QString::number(black)));   // the link's one-point border
    // With both effects off, not one pixel may pass either test, which proves those pixels came
    // only from the shadow and the border.
    text.LinkBorder = false;
    text.Shadowuse = false;
    const QImage plain = veltrane::ui::WatermarkPreview(text, &error);
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x) {
        const QRgb p = plain.pixel(x, y);
        QVERIFY(!(qGreen(p) > 150 && qRed(p) < 80) && !(qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50));
      }
  }

  void enablingFollowsLayoutAndTiles() {
    wm::TWaterMark entry("E", 0);
    wm::TWatermarkList list;
    TfrmTextSet editor(entry, false, list, fonts_, nullptr);
    auto* layout = editor.findChild<QComboBox*>("cbLayout");
    auto* tile = editor.findChild<QCheckBox*>("cbTile");
    // With layout 0 and no tiles, the size box and btnMM are enabled and the tile spacing field is
    // disabled; turning tiles on reverses the last two, and layout 1 disables the size box.
    layout->setCurrentIndex(0);
    tile->setChecked(false);
    QVERIFY(editor.findChild<QSpinBox*>("edtsize")->isEnabled());
    QVERIFY(editor.findChild<QWidget*>("btnMM")->isEnabled());
    QVERIFY(!editor.findChild<QLineEdit*>("edttitlex")->isEnabled());
    tile->setChecked(true);
    QVERIFY(editor.findChild<QLineEdit*>("edttitlex")->isEnabled());
    QVERIFY(!editor.findChild<QWidget*>("btnMM")->isEnabled());
    layout->setCurrentIndex(1);
    QVERIFY(!editor.findChild<QSpinBox*>("edtsize")->isEnabled());
  }
};

QTEST_MAIN(TextSetDialogTest)
#include "text_set_dialog_test.moc"
