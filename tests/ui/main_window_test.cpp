// The main window: its modes, the close questions, the housekeeping, the output-settings marks,
// the language file and the size that never clips a text. Over the test double of the word
// processor, on the offscreen platform.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QSystemTrayIcon>
#include <thread>

#include "platform/registry.h"
#include "postprocess/properties.h"
#include "tests/ui/language_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/batch_panel.h"
#include "ui/frame_npages_layout.h"
#include "ui/hot_folder_panel.h"
#include "ui/language_adapter.h"
#include "ui/main_window.h"
#include "ui/one_argument_launch.h"
#include "ui/output_marks_row.h"
#include "ui/progress_window.h"
#include "ui/select_dir_dialog.h"
#include "ui/select_folder_dialog.h"

using namespace veltrane;
using testing::BoxAnswer;
using testing::FakeServices;
using testing::TestHome;
using ui::MainMode;
using ui::TfrmMain;

namespace {

// Every text an object shows or publishes that lacks `mark`, as "object: text". Paths and file
// names are the user's, not the language's: `skip` names the objects that show them.
QStringList TextsWithoutMark(QObject* root, const QString& mark, const QStringList& skip) {
  // Builds TfrmMain over FakeServices in a TestHome per test and checks its modes, closing,
  // housekeeping, output marks, language texts, printer set-up and size. Window shows a new window
  // for an auto-run type. HotFolders creates in, out and log and puts them in the settings.
  // StartBlockingRun starts a conversion that the fake word processor holds on b.docx, so the
  // window can be examined mid-run. Each test that starts a run cancels it and waits for it to
  // end. TextsWithoutMark walks an object tree and collects every shown or published text lacking
  // the mark, for the language tests that use MarkedLanguage.
  QStringList left;
  // Empty texts are never reported; each other text without the mark is recorded as
  // objectName.what: text.
  const auto check = [&](QObject* o, const char* what, const QString& text) {
    if (!text.isEmpty() && !text.contains(mark))
      left << QStringLiteral("%1.%2: %3").arg(o->objectName(), QLatin1String(what), text);
  };
  QList<QObject*> objects = root->findChildren<QObject*>();
  // findChildren returns only descendants, so the root is added to be checked too.
  objects.prepend(root);
  for (QObject* o : objects) {
    bool internal = false;  // Qt's own parts of a widget (scroll bars, a combo box's list)
    // An object counts as internal when it or any ancestor below root has a qt_ name; root's own
    // name is not looked at.
    for (QObject* p = o; p && p != root; p = p->parent()) internal = internal || p->objectName().startsWith("qt_");
    if (internal || skip.contains(o->objectName())) continue;
    // String dynamic properties are checked as published texts, leaving out Qt's _q_ properties.
    for (const QByteArray& name : o->dynamicPropertyNames())
      if (o->property(name.constData()).typeId() == QMetaType::QString && !name.startsWith("_q_"))
        check(o, name.constData(), o->property(name.constData()).toString());
    if (auto* w = qobject_cast<QWidget*>(o)) {
      check(o, "Hint", w->toolTip());
      // A title is checked only on top-level windows, where it is shown.
      if (w->isWindow()) check(o, "Caption", w->windowTitle());
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) check(o, "Caption", b->text());
    if (auto* l = qobject_cast<QLabel*>(o)) check(o, "Caption", l->text());
    if (auto* g = qobject_cast<QGroupBox*>(o)) check(o, "Caption", g->title());
    if (auto* a = qobject_cast<QAction*>(o)) {
      check(o, "Caption", a->text());
      check(o, "Hint", a->toolTip());
    }
    if (auto* t = qobject_cast<QSystemTrayIcon*>(o)) check(o, "Hint", t->toolTip());
    if (auto* c = qobject_cast<QComboBox*>(o))
      for (int i = 0; i < c->count(); ++i) check(o, "Items", c->itemText(i));
    // Header texts are read only from tree views that have a model and a visible header.
    if (auto* v = qobject_cast<QTreeView*>(o); v && v->model() && !v->isHeaderHidden())
      for (int i = 0; i < v->model()->columnCount(); ++i)
        check(o, "Columns", v->model()->headerData(i, Qt::Horizontal).toString());
  }
  return left;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<FakeServices> services_;

  // Each call builds and shows a new window. The auto-run type picks the starting mode: 0 chooser,
  // 1 batch, 2 hot folder started, as the first test's rows check.
  std::unique_ptr<TfrmMain> Window(int auto_run_type) {
    auto w = std::make_unique<TfrmMain>(*services_, auto_run_type);
    w->show();
    return w;
  }
  // Called before the window is built in the tests that start the service, since the panel takes
  // its folders from these settings.
  void HotFolders() {
    auto& s = home_->settings().security;
    for (const char* f : {"in", "out", "log"}) std::filesystem::create_directories(home_->path() / f);
    s.hdIndir = (home_->path() / "in").string();
    s.hdoutDir = (home_->path() / "out").string();
    s.hdlogfile = (home_->path() / "log").string();
  }
  // A run that stays on its second document until it is cancelled.
  void StartBlockingRun(TfrmMain& w) {
    // The fake word processor holds on the document named here until the run is cancelled.
    services_->fake.blocks = "b.docx";
    w.Batch()->AddPaths({home_->Document("a.docx"), home_->Document("b.docx"), home_->Document("c.docx")}, true);
    // The output chooser returns the home folder instead of showing a dialog.
    w.Batch()->choose.output_folder = [this](const QString&) { return QString::fromStdString(home_->path().string()); };
    QTest::mouseClick(w.Batch()->sbtConvertAs, Qt::LeftButton);
    // Waits until the fake reports it is holding, so on return the run is surely in its second
    // document.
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
      // Stopping takes time: the slot waits until the panel is neither running nor stopping, so
      // the window is destroyed idle.
      w->HotDir()->StopService(true);
      QTRY_VERIFY(!w->HotDir()->Running() && !w->HotDir()->Stopping());
    }
  }

  void switchesModes() {
    auto w = Window(0);
    // The radio button and Next lead from the chooser to hot-folder mode, with title messages 147
    // and 148 and status 151.
    w->findChild<QRadioButton*>("rbHotDir")->setChecked(true);
    QTest::mouseClick(w->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::HotDir);
    QVERIFY(w->TitlePanel()->isVisible());
    QCOMPARE(w->lblTitle->text(), ui::LangText(147));
    QCOMPARE(w->lblDescription->text(), ui::LangText(148));
    QCOMPARE(w->StatusPanel(0)->text(), ui::LangText(151));
    // Return leads from the hot-folder panel to batch mode, not to the chooser, and hides the
    // title panel.
    QTest::mouseClick(w->HotDir()->btnReturn, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::Batch);
    QVERIFY(!w->TitlePanel()->isVisible());
    QTest::mouseClick(w->Batch()->btnHotDirMode, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::HotDir);

    // Back in batch mode, a run's progress window keeps the hot folder away.
    QTest::mouseClick(w->HotDir()->btnReturn, Qt::LeftButton);
    StartBlockingRun(*w);
    // While the run's progress window is up, the hot-folder button leaves the window in batch
    // mode.
    QTest::mouseClick(w->Batch()->btnHotDirMode, Qt::LeftButton);
    QCOMPARE(w->Mode(), MainMode::Batch);
    // The box that comes as the run ends is answered Cancel, and the slot waits for the run to
    // finish.
    BoxAnswer end(QMessageBox::Cancel);
    w->Batch()->CancelRun();
    QTRY_VERIFY(!w->Batch()->RunActive());
  }

  void closesWithoutQuestionWhenIdle() {
    auto w = Window(1);
    // With no run and no service, close() succeeds at once.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
  }

  void closeDuringRunAsksAndCancelKeepsTheRun() {
    auto w = Window(1);
    StartBlockingRun(*w);
    {
      BoxAnswer answer(QMessageBox::Cancel);
      // Cancel on question 131 refuses the close, and the window and the run go on.
      QVERIFY(!w->close());
      QVERIFY(answer.answered);
      QCOMPARE(answer.text, ui::LangText(131));
    }
    QVERIFY(w->isVisible());
    QVERIFY(w->Batch()->RunActive());
    // OK cancels the run, waits for it, ends the word processor, then closes: no end-of-run question.
    BoxAnswer ok(QMessageBox::Ok);
    // Even with OK, close() returns false at once; the window hides only after the cancelled run
    // has ended.
    QVERIFY(!w->close());
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->Batch()->RunActive());
    // One end of the word processor and one finished run; the rows still waiting or held carry
    // status string 116.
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
    // Started directly, without clicking Start, so the close question meets a running service.
    QVERIFY(w->HotDir()->StartService());
    {
      BoxAnswer answer(QMessageBox::Cancel);
      QVERIFY(!w->close());
      QCOMPARE(answer.title, ui::LangText(63));
      QCOMPARE(answer.text, ui::LangText(153));
    }
    QVERIFY(w->HotDir()->Running());
    // OK stops the service, and the window then closes.
    BoxAnswer ok(QMessageBox::Ok);
    w->close();
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!w->HotDir()->Running());
  }

  // Showing the window again (from the tray) while a run waits for the printer must not reset
  // the printer's answer file.
  void showPreparesTheHandOffFolderOnlyWhenNoRunIsActive() {
    auto w = Window(1);
    // The first show prepares the hand-off folder once.
    QCOMPARE(services_->prepared.load(), 1);
    StartBlockingRun(*w);
    w->hide();
    w->show();
    // Hiding and showing during the held run leaves the count at 1; once the run ends, the next
    // show prepares again, making 2.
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
    // Runs only where Tray() is null.
    if (w->Tray()) QSKIP("this platform has a notification area");
    w->MinimizeToTray();
    QVERIFY(w->isVisible());
    w->RestoreFromTray();
    QVERIFY(w->isVisible() && !w->isMinimized());
  }

  void housekeepingFollowsTheList() {
    auto w = Window(1);
    ui::TBatchPanel* b = w->Batch();
    // Empty list: the hint shows and convert, merge and export are disabled.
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
    // Called directly so that the controls follow the run: progress bar shown and convert disabled
    // while it is active, the reverse after it ends.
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
    // Loaded first, so that saving back changes only the author.
    properties.LoadFromRegistry();
    properties.Author = "Ann";
    properties.SaveToRegistry();
    // Any part of a group opens the options dialog on its page; the marks are read afterwards.
    BoxAnswer options(QMessageBox::Ok);
    QTest::mouseClick(w->findChild<QLabel*>("lblBookmark"), Qt::LeftButton);
    QVERIFY(options.answered);
    // Four settings were turned on and four marks appear; security and page number stay unmarked.
    for (const char* link : {"lblPageSetting", "lblBookmark", "lblWatermark", "lblProperties"})
      QVERIFY2(marks->MarkShown(link), link);
    QVERIFY(!marks->MarkShown("lblSecurity"));
    QVERIFY(!marks->MarkShown("lblPageNumber"));
    QVERIFY(!marks->MarkShown("lblViewer"));  // the viewer group has no mark
  }

  void secondLanguageFileChangesTheWindow() {
    const auto lng = std::filesystem::path(VELTRANE_BIN_DIR) / "UiTest.lng";
    // A small language file: keys it lacks keep the built-in English, as column 3 of the file list
    // shows.
    std::ofstream(lng) << "[Strings]\n147=Heißer Ordner\n"
                          "[frmMain]\n.Caption=Veltrane (Test)\nbtnAdd.Caption=&Hinzufügen\n"
                          "sbtConvertAs.Caption=Umwandeln und &speichern\nrbBatch.Caption=&Stapel\n"
                          "lvFiles.Columns=Name||Zustand||Größe\nactOpen.Caption=Ö&ffnen\n"
                          "btnStart.Hint=Dienst starten\nlblOutputSettings.Caption=Ausgabe\n";
    platform::Registry reg(platform::Hive::CurrentUser);
    reg.OpenKey("", true);
    // The language is chosen by the Language value in the registry and takes effect on
    // LoadLanguage.
    reg.WriteString("Language", "UiTest");
    settings::LoadLanguage();
    auto w = Window(0);
    // Removed once the window has taken its texts, which it keeps.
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
    // An empty Language and a reload bring the later tests back to English.
    reg.WriteString("Language", "");
    settings::LoadLanguage();
  }

  // A second language file reaches every text of the window, its panels, menus and dialogs: with
  // each text of English.lng marked, no text shown keeps its built-in English.
  void everyTextComesFromTheLanguageFile_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("chooser") << "chooser";
    QTest::newRow("batch panel with rows") << "batch";
    QTest::newRow("hot-folder panel") << "hotdir";
    QTest::newRow("progress window during a run") << "run";
    QTest::newRow("drive picker") << "drive";
    QTest::newRow("add-folder dialog") << "folder";
    QTest::newRow("one-argument launch") << "launch";
  }
  void everyTextComesFromTheLanguageFile() {
    QFETCH(QString, state);
    const QString mark = QString::fromUtf8("Ж");
    // Marks every text of these five sections; the destructor selects English again at the end of
    // the slot.
    testing::MarkedLanguage lng("MainWindowTest",
                                {"[Strings]", "[frmMain]", "[frmAddDirProgressing]", "[frmSelectFolder]", "[frmSelectDir]"},
                                mark.toStdString());
    // Paths, file names and counts are the user's, not the language's.
    const QStringList skip = {"labelFile", "lblFolder", "lblPath", "cbFilter", "lblStatus1"};
    QStringList left;
    if (state == "drive") {
      ui::TfrmSelectFolder picker(nullptr);
      left = TextsWithoutMark(&picker, mark, skip);
    } else if (state == "folder") {
      ui::TfrmSelectDir dialog(nullptr, {});
      left = TextsWithoutMark(&dialog, mark, skip);
      // cbFilter's items are skipped as the user's, yet its tooltip must come from the file.
      QCOMPARE(dialog.findChild<QComboBox*>("cbFilter")->toolTip().left(1), mark);
    } else if (state == "launch") {
      const ui::OneArgumentLaunch launch = ui::ProgramOneArgumentLaunch();
      BoxAnswer saveAs(QMessageBox::Cancel);  // closes the Save As dialog and keeps its title
      QVERIFY(launch.choose_output(QString::fromStdString(home_->path() / "a.pdf")).isEmpty());
      QVERIFY(saveAs.answered);
      // Two failure texts must be marked as well, and the one for code 9 must contain message 106.
      for (const QString& text : {saveAs.title, ui::FailureText("a.docx", 4), ui::FailureText("a.docx", 9)})
        if (!text.contains(mark)) left << text;
      QVERIFY(ui::FailureText("a.docx", 9).contains(ui::LangText(106)));
    } else {
      auto w = Window(0);
      if (state == "batch") {
        // Next moves on from the chooser before files are added, and the marks are refreshed for
        // the selected rows.
        w->Next();
        w->Batch()->AddPaths({home_->Document("a.docx"), home_->Document("b.docx")}, true);
        w->Batch()->lvFiles->selectAll();
        w->Batch()->Marks()->Refresh();
      } else if (state == "hotdir") {
        w->ShowHotDirMode();
      } else if (state == "run") {
        w->Next();
        StartBlockingRun(*w);
        // Waits until the progress window names b.docx, so its texts are those of a run in
        // progress.
        QTRY_VERIFY(w->Batch()->ProgressWindow()->labelCounter->text().contains("b.docx"));
      }
      left = TextsWithoutMark(w.get(), mark, skip);
      // The run is cancelled only after the texts are gathered, and the slot waits for it to end
      // before the window goes.
      if (state == "run") {
        BoxAnswer end(QMessageBox::Cancel);
        w->Batch()->CancelRun();
        QTRY_VERIFY(!w->Batch()->RunActive());
      }
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join("\n")));
  }

  // Choosing a preset in the picker shows that preset's picture and hint beside "Layout".
  void layoutPickerShowsTheChosenPreset_data() {
    QTest::addColumn<int>("preset");
    // Rows are preset indexes in the picker, named by what each one lays out.
    QTest::newRow("1 per sheet") << 0;
    QTest::newRow("4 across") << 5;
    QTest::newRow("6 across") << 8;
    QTest::newRow("16 down") << 12;
  }
  void layoutPickerShowsTheChosenPreset() {
    QFETCH(int, preset);
    auto w = Window(1);
    ui::TBatchPanel* b = w->Batch();
    ui::TFrameNPagesLayout* picker = b->LayoutPicker();
    // The drop button opens the picker, and choosing a preset hides it again.
    QTest::mouseClick(b->btnLayoutDrop, Qt::LeftButton);
    QTRY_VERIFY(picker->isVisible());
    QTest::mouseClick(picker->PresetButton(preset), Qt::LeftButton);
    QVERIFY(!picker->isVisible());
    QCOMPARE(picker->Pressed(), preset);
    const QImage shown = b->imgLayout->pixmap().toImage();
    // The expected picture is drawn at the drop button's height; both are converted to ARGB32 so
    // that only their pixels are compared.
    const QImage expected = ui::LayoutPresetPicture(preset, b->btnLayoutDrop->sizeHint().height()).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // Each preset has a picture of its own: the one shown is no other preset's.
    for (int other = 0; other < ui::kLayoutPresetCount; ++other)
      if (other != preset)
        QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32) !=
                     ui::LayoutPresetPicture(other, b->btnLayoutDrop->sizeHint().height())
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32),
                 qPrintable(QString::number(other)));
    QCOMPARE(b->imgLayout->toolTip(), picker->PresetButton(preset)->toolTip());
    // The chosen preset's page count is stored in the settings.
    QCOMPARE(home_->settings().app.PLayoutPageNum, ui::LayoutPresetAt(preset).count);
  }

  // The printer's set-up program can take long: the first show checks on a thread of its own and
  // the window keeps answering; an installed printer is announced and the program ends.
  void printerIsInstalledOffTheGuiThread() {
    // A fake whose printer install holds for up to 60 seconds (6000 x 10 ms) until release is set,
    // recording the thread it ran on.
    struct Installing : FakeServices {
      std::atomic<bool> started{false}, release{false};
      std::thread::id thread;
      bool InstallPrinterIfMissing() override {
        thread = std::this_thread::get_id();
        started = true;
        for (int i = 0; i < 6000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
      }
    } installing;
    TfrmMain w(installing, 1);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(installing.started, 30000);
    // While the set-up runs, the window handles events.
    bool ticked = false;
    // A zero-delay timer fires only if the GUI event loop is free while the install waits.
    QTimer::singleShot(0, &w, [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    // The window is still up and has not yet recorded the printer as checked.
    QVERIFY(w.isVisible() && !w.PrinterChecked());
    QVERIFY(installing.thread != std::this_thread::get_id());
    // Releasing lets the install report success; the window then shows messages 109 and 114,
    // closes itself and counts as abandoned.
    BoxAnswer notice(QMessageBox::Ok);
    installing.release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 30000);
    QVERIFY(notice.answered);
    QCOMPARE(notice.title, ui::LangText(109));
    QCOMPARE(notice.text, ui::LangText(114));
    QVERIFY(w.Abandoned());
  }

  // 808 x 511 with the default font; with a large font the window grows and no button is cut.
  void growsSoThatNoTextIsClipped() {
    {
      auto w = Window(1);
      // The default size with the default font is at least 808 x 511.
      QVERIFY(w->width() >= 808 && w->height() >= 511);
    }
    const QFont normal = QApplication::font();
    QFont big = normal;
    // Doubling the point size makes the window wider than 808.
    big.setPointSizeF(normal.pointSizeF() * 2);
    QApplication::setFont(big);
    auto w = Window(1);
    QVERIFY(w->width() > 808);
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(w.get()) || b->text().isEmpty()) continue;
      // Every visible button with text is at least as wide as its minimum size hint.
      QVERIFY2(b->width() >= b->minimumSizeHint().width(), qPrintable(b->objectName()));
    }
    // Labels that do not wrap keep their whole text (the status panels and paths elide by design).
    for (QLabel* l : w->findChildren<QLabel*>()) {
      // Wrapping labels and labels with an Ignored horizontal policy are left out.
      if (!l->isVisibleTo(w.get()) || l->wordWrap() || l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
      QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }
    // Restores the application font so later tests start from the default.
    QApplication::setFont(normal);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
