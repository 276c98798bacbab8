// The main window: its modes, the close questions, the housekeeping, the output-settings marks,
// the language file and the size that never clips a text. Over the test double of the word
// processor, on the offscreen platform.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "platform/registry.h"
#include "postprocess/properties.h"
#include "tests/ui/ui_test_support.h"
#include "ui/batch_panel.h"
#include "ui/hot_folder_panel.h"
#include "ui/language_adapter.h"
#include "ui/main_window.h"
#include "ui/output_marks_row.h"
#include "ui/progress_window.h"

using namespace veltrane;
using testing::BoxAnswer;
using testing::FakeServices;
using testing::TestHome;
using ui::MainMode;
using ui::TfrmMain;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<FakeServices> services_;

  std::unique_ptr<TfrmMain> Window(int auto_run_type) {
    auto w = std::make_unique<TfrmMain>(*services_, auto_run_type);
    w->show();
    return w;
  }
  void HotFolders() {
    auto& s = home_->settings().security;
    for (const char* f : {"in", "out", "log"}) std::filesystem::create_directories(home_->path() / f);
    s.hdIndir = (home_->path() / "in").string();
    s.hdoutDir = (home_->path() / "out").string();
    s.hdlogfile = (home_->path() / "log").string();
  }
  // A run that stays on its second document until it is cancelled.
  void StartBlockingRun(TfrmMain& w) {
    services_->fake.blocks = "b.docx";
    w.Batch()->AddPaths({home_->Document("a.docx"), home_->Document("b.docx"), home_->Document("c.docx")}, true);
    w.Batch()->choose.output_folder = [this](const QString&) { return QString::fromStdString(home_->path().string()); };
    QTest::mouseClick(w.Batch()->sbtConvertAs, Qt::LeftButton);
    QTRY_VERIFY(services_->fake.started_blocking);
  }

 private slots:
  void init() {
    home_ = std::make_unique<TestHome>("main");
    services_ = std::make_unique<FakeServices>();
  }
  void cleanup() {
    services_.reset();
    home_.reset();
  }

  void startsInTheModeOfAutoRunType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::newRow("0 chooser") << 0 << int(MainMode::Chooser);
    QTest::newRow("1 batch") << 1 << int(MainMode::Batch);
    QTest::newRow("2 hot folder, started") << 2 << int(MainMode::HotDir);
  }
  void startsInTheModeOfAutoRunType() {
    QFETCH(int, type);
    QFETCH(int, mode);
    HotFolders();
    auto w = Window(type);
    QCOMPARE(int(w->Mode()), mode);
    QCOMPARE(w->TitlePanel()->isVisible(), type == 2);
    if (type == 2) {
      QVERIFY(!w->HotDir()->Running());  // not before the single-shot delay
      QTRY_VERIFY(w->HotDir()->Running());
      QCOMPARE(w->StatusPanel(0)->text(), ui::LangText(152));
      w->HotDir()->StopService(true);
      QTRY_VERIFY(!w->HotDir()->Running() && !w->HotDir()->Stopping());
    }
  }

  void switchesModes() {
    auto w = Window(0);
    w->findChild<QRadioButton*>("rbHotDir")->setChecked(true);
    QTest::mouseClick(w->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::HotDir);
    QVERIFY(w->TitlePanel()->isVisible());
    QCOMPARE(w->lblTitle->text(), ui::LangText(147));
    QCOMPARE(w->lblDescription->text(), ui::LangText(148));
    QCOMPARE(w->StatusPanel(0)->text(), ui::LangText(151));
    QTest::mouseClick(w->HotDir()->btnReturn, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::Batch);
    QVERIFY(!w->TitlePanel()->isVisible());
    QTest::mouseClick(w->Batch()->btnHotDirMode, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::HotDir);

    // Back in batch mode, a run's progress window keeps the hot folder away.
    QTest::mouseClick(w->HotDir()->btnReturn, Qt::LeftButton);
    StartBlockingRun(*w);
    QTest::mouseClick(w->Batch()->btnHotDirMode, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::Batch);
    BoxAnswer end(QMessageBox::Cancel);
    w->Batch()->CancelRun();
    QTRY_VERIFY(!w->Batch()->RunActive());
  }

  void closesWithoutQuestionWhenIdle() {
    auto w = Window(1);
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
  }

  void closeDuringRunAsksAndCancelKeepsTheRun() {
    auto w = Window(1);
    StartBlockingRun(*w);
    {
      BoxAnswer answer(QMessageBox::Cancel);
      QVERIFY(!w->close());
      QVERIFY(answer.answered);
      QCOMPARE(answer.text, ui::LangText(131));
    }
    QVERIFY(w->isVisible());
    QVERIFY(w->Batch()->RunActive());
    // OK cancels the run, waits for it, ends the word processor, then closes: no end-of-run question.
    BoxAnswer ok(QMessageBox::Ok);
    QVERIFY(!w->close());
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->Batch()->RunActive());
    QCOMPARE(services_->ended.load(), 1);
    QCOMPARE(services_->fake.finished, 1);
    const auto& rows = w->Batch()->List().Rows();
    QCOMPARE(rows[1].JobStatus, settings::LangString(116));
    QCOMPARE(rows[2].JobStatus, settings::LangString(116));
  }

  void closeWhileTheHotFolderRunsAsks() {
    HotFolders();
    auto w = Window(0);
    w->ShowHotDirMode();
    QVERIFY(w->HotDir()->StartService());
    {
      BoxAnswer answer(QMessageBox::Cancel);
      QVERIFY(!w->close());
      QCOMPARE(answer.title, ui::LangText(63));
      QCOMPARE(answer.text, ui::LangText(153));
    }
    QVERIFY(w->HotDir()->Running());
    BoxAnswer ok(QMessageBox::Ok);
    w->close();
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->HotDir()->Running());
  }

  // Showing the window again (from the tray) while a run waits for the printer must not reset
  // the printer's answer file.
  void showPreparesTheHandOffFolderOnlyWhenNoRunIsActive() {
    auto w = Window(1);
    QCOMPARE(services_->prepared.load(), 1);
    StartBlockingRun(*w);
    w->hide();
    w->show();
    QCOMPARE(services_->prepared.load(), 1);
    BoxAnswer end(QMessageBox::Cancel);
    w->Batch()->CancelRun();
    QTRY_VERIFY(!w->Batch()->RunActive());
    w->hide();
    w->show();
    QCOMPARE(services_->prepared.load(), 2);
  }

  // Without a notification area (as here, offscreen) minimising keeps the window reachable.
  void minimisingWithoutATrayKeepsTheWindowOnTheTaskbar() {
    auto w = Window(1);
    if (w->Tray()) QSKIP("this platform has a notification area");
    w->MinimizeToTray();
    QVERIFY(w->isVisible());
    w->RestoreFromTray();
    QVERIFY(w->isVisible() && !w->isMinimized());
  }

  void housekeepingFollowsTheList() {
    auto w = Window(1);
    ui::TBatchPanel* b = w->Batch();
    QVERIFY(b->lblEmptyHint->isVisible());
    QVERIFY(!b->sbtConvertAs->isEnabled());
    QVERIFY(!b->btnMergeDrop->isEnabled());
    QVERIFY(!b->actExport->isEnabled());
    b->AddPaths({home_->Document("a.docx")}, true);
    QVERIFY(!b->lblEmptyHint->isVisible());
    QVERIFY(b->sbtConvertAs->isEnabled());
    QVERIFY(!b->btnMergeDrop->isEnabled());  // merging needs two
    QVERIFY(b->actExport->isEnabled());
    b->AddPaths({home_->Document("b.docx")}, true);
    QVERIFY(b->btnMergeDrop->isEnabled());
    QVERIFY(!w->MainProgressBar()->isVisible());
    StartBlockingRun(*w);
    w->Housekeeping();
    QVERIFY(w->MainProgressBar()->isVisible());
    QVERIFY(!b->sbtConvertAs->isEnabled());
    BoxAnswer end(QMessageBox::Cancel);
    b->CancelRun();
    QTRY_VERIFY(!b->RunActive());
    w->Housekeeping();
    QVERIFY(!w->MainProgressBar()->isVisible());
    QVERIFY(b->sbtConvertAs->isEnabled());
  }

  void marksFollowTheSettings() {
    auto w = Window(1);
    ui::TOutputMarksRow* marks = w->Batch()->Marks();
    for (const char* link : {"lblPageSetting", "lblBookmark", "lblSecurity", "lblWatermark", "lblProperties", "lblPageNumber"})
      QVERIFY2(!marks->MarkShown(link), link);
    home_->settings().security.hBookmarkEanbled = true;
    home_->settings().security.hifPagerange = true;
    home_->settings().merge.ifWatermark = true;
    postprocess::TPDFProperties properties;
    properties.LoadFromRegistry();
    properties.Author = "Ann";
    properties.SaveToRegistry();
    // Any part of a group opens the options dialog on its page; the marks are read afterwards.
    BoxAnswer options(QMessageBox::Ok);
    QTest::mouseClick(w->findChild<QLabel*>("lblBookmark"), Qt::LeftButton);
    QVERIFY(options.answered);
    for (const char* link : {"lblPageSetting", "lblBookmark", "lblWatermark", "lblProperties"})
      QVERIFY2(marks->MarkShown(link), link);
    QVERIFY(!marks->MarkShown("lblSecurity"));
    QVERIFY(!marks->MarkShown("lblPageNumber"));
    QVERIFY(!marks->MarkShown("lblViewer"));  // the viewer group has no mark
  }

  void secondLanguageFileChangesTheWindow() {
    const auto lng = std::filesystem::path(VELTRANE_BIN_DIR) / "UiTest.lng";
    std::ofstream(lng) << "[Strings]\n147=Heißer Ordner\n"
                          "[frmMain]\n.Caption=Veltrane (Test)\nbtnAdd.Caption=&Hinzufügen\n"
                          "sbtConvertAs.Caption=Umwandeln und &speichern\nrbBatch.Caption=&Stapel\n"
                          "lvFiles.Columns=Name||Zustand||Größe\nactOpen.Caption=Ö&ffnen\n"
                          "btnStart.Hint=Dienst starten\nlblOutputSettings.Caption=Ausgabe\n";
    platform::Registry reg(platform::Hive::CurrentUser);
    reg.OpenKey("", true);
    reg.WriteString("Language", "UiTest");
    settings::LoadLanguage();
    auto w = Window(0);
    std::filesystem::remove(lng);
    QCOMPARE(w->windowTitle(), QStringLiteral("Veltrane (Test)"));
    QCOMPARE(w->Batch()->btnAdd->text(), QStringLiteral("&Hinzufügen"));
    QCOMPARE(w->Batch()->sbtConvertAs->text(), QStringLiteral("Umwandeln und &speichern"));
    QCOMPARE(w->rbBatch->text(), QStringLiteral("&Stapel"));
    QCOMPARE(w->Batch()->actOpen->text(), QStringLiteral("Ö&ffnen"));
    QCOMPARE(w->HotDir()->btnStart->toolTip(), QStringLiteral("Dienst starten"));
    QCOMPARE(w->findChild<QLabel*>("lblOutputSettings")->text(), QStringLiteral("Ausgabe"));
    auto* model = w->Batch()->lvFiles->model();
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zustand"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Größe"));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Modified"));  // left as built
    w->ShowHotDirMode();
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Heißer Ordner"));
    reg.WriteString("Language", "");
    settings::LoadLanguage();
  }

  // 808 x 511 with the default font; with a large font the window grows and no button is cut.
  void growsSoThatNoTextIsClipped() {
    {
      auto w = Window(1);
      QVERIFY(w->width() >= 808 && w->height() >= 511);
    }
    const QFont normal = QApplication::font();
    QFont big = normal;
    big.setPointSizeF(normal.pointSizeF() * 2);
    QApplication::setFont(big);
    auto w = Window(1);
    QVERIFY(w->width() > 808);
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(w.get()) || b->text().isEmpty()) continue;
      QVERIFY2(b->width() >= b->minimumSizeHint().width(), qPrintable(b->objectName()));
    }
    // Labels that do not wrap keep their whole text (the status panels and paths elide by design).
    for (QLabel* l : w->findChildren<QLabel*>()) {
      if (!l->isVisibleTo(w.get()) || l->wordWrap() || l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
      QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }
    QApplication::setFont(normal);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
