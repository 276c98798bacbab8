// The hot-folder panel: the checks of its folders when browsing and starting, the settings it
// saves, the running state of its controls, the warm-up at its start, and a document converted
// while it runs.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/ui/ui_test_support.h"
#include "ui/hot_folder_panel.h"
#include "ui/language_adapter.h"
#include "ui/main_window.h"

using namespace veltrane;
using testing::BoxAnswer;
namespace fs = std::filesystem;

// Drives the hot-folder panel of a real main window through Qt Test. Each test gets a fresh test
// home, fake services and window from init, and cleanup tears them down in reverse order. The
// panel is the one the window hands back once switched into hot-folder mode. Tests replace its
// folder chooser with a lambda, type into its edits or click its buttons. They then read the
// panel's controls, the saved settings, the window's status panel and the fake services' counters.
// Message boxes are answered by a BoxAnswer held in scope, which also records the title and text
// it saw.
class HotFolderPanelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<testing::TestHome> home_;
  std::unique_ptr<testing::FakeServices> services_;
  std::unique_ptr<ui::TfrmMain> window_;
  // Not owned: it points into window_, so it is usable only between init and cleanup.
  ui::THotFolderPanel* panel_ = nullptr;

  // Creates the folder under the test home, with any missing parents and without complaint if it
  // already exists, and returns its path as text. One call both prepares and names a folder, so
  // Folder("in/pdf") makes pdf inside in.
  QString Folder(const char* name) {
    fs::create_directories(home_->path() / name);
    return QString::fromStdString((home_->path() / name).string());
  }

 private slots:
  void init() {
    home_ = std::make_unique<testing::TestHome>("hot");
    services_ = std::make_unique<testing::FakeServices>();
    // Auto-run type 0 starts the window in its chooser, as the main window test checks, so the
    // service is not started by the window; ShowHotDirMode then switches to the panel.
    window_ = std::make_unique<ui::TfrmMain>(*services_, 0);
    window_->show();
    window_->ShowHotDirMode();
    panel_ = window_->HotDir();
  }
  void cleanup() {
    // Window first, since it was built over *services_, then the services, and the home last.
    window_.reset();
    services_.reset();
    home_.reset();
  }

  void browsingRefusesAnOutputInsideTheInput() {
    const QString in = Folder("in"), inside = Folder("in/pdf"), out = Folder("out");
    QString answer = in;
    // The lambda captures answer by reference, so each later assignment to answer decides what the
    // next Browse click receives.
    panel_->choose_folder = [&](const QString&, const QString&) { return answer; };
    QTest::mouseClick(panel_->btnBrowseIn, Qt::LeftButton);
    QCOMPARE(panel_->edtInDir->text(), in);
    answer = inside;
    {
      // An output inside the input is refused: the box titled with message 101 names the chosen
      // folder, is answered OK, and the output edit stays empty.
      BoxAnswer warning(QMessageBox::Ok);
      QTest::mouseClick(panel_->btnBrowseOut, Qt::LeftButton);
      QVERIFY(warning.answered);
      QCOMPARE(warning.title, ui::LangText(101));
      QVERIFY(warning.text.contains(inside));
    }
    QVERIFY(panel_->edtOutDir->text().isEmpty());
    answer = out;
    QTest::mouseClick(panel_->btnBrowseOut, Qt::LeftButton);
    QCOMPARE(panel_->edtOutDir->text(), out);
    // An input chosen around the output folder is refused too; "/in2" is not inside "/in".
    answer = QString::fromStdString(home_->path().string());
    {
      // The home folder contains out, so choosing it as input is refused and the earlier input is
      // kept.
      BoxAnswer warning(QMessageBox::Ok);
      QTest::mouseClick(panel_->btnBrowseIn, Qt::LeftButton);
      QVERIFY(warning.answered);
    }
    QCOMPARE(panel_->edtInDir->text(), in);
    answer = Folder("in2");
    // in2x begins with the text in2 yet is a sibling folder, so choosing in2 as input must be
    // accepted.
    panel_->edtOutDir->setText(Folder("in2x"));
    QTest::mouseClick(panel_->btnBrowseIn, Qt::LeftButton);
    QCOMPARE(panel_->edtInDir->text(), answer);
  }

  void startChecksEachFolderInTurn_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("message");
    // Each row names the one folder that does not exist and the message number its warning must
    // show; the other two folders are created.
    QTest::newRow("input") << "in" << 36;
    QTest::newRow("output") << "out" << 37;
    QTest::newRow("log") << "log" << 83;
  }
  void startChecksEachFolderInTurn() {
    QFETCH(QString, missing);
    QFETCH(int, message);
    QLineEdit* edits[] = {panel_->edtInDir, panel_->edtOutDir, panel_->edtLogDir};
    const char* names[] = {"in", "out", "log"};
    for (int i = 0; i < 3; ++i)
      edits[i]->setText(missing == names[i] ? QString::fromStdString((home_->path() / "gone").string()) : Folder(names[i]));
    BoxAnswer warning(QMessageBox::Ok);
    // StartService returns false after the warning, leaving the panel stopped with Start still
    // enabled.
    QVERIFY(!panel_->StartService());
    QCOMPARE(warning.text, ui::LangText(message));
    QVERIFY(!panel_->Running());
    QVERIFY(panel_->btnStart->isEnabled());
  }

  void runsConvertsAndStops() {
    panel_->edtInDir->setText(Folder("in"));
    panel_->edtOutDir->setText(Folder("out"));
    panel_->edtLogDir->setText(Folder("log"));
    panel_->cbIncludeSub->setChecked(true);
    QTest::mouseClick(panel_->btnStart, Qt::LeftButton);
    QVERIFY(panel_->Running());
    // The panel went into the settings; the controls follow the running state.
    QCOMPARE(QString::fromStdString(home_->settings().security.hdIndir), panel_->edtInDir->text());
    QVERIFY(home_->settings().security.hdincludesub);
    QVERIFY(!panel_->btnStart->isEnabled() && !panel_->edtInDir->isEnabled() && !panel_->btnReturn->isEnabled());
    QVERIFY(panel_->btnStop->isEnabled() && panel_->btnMinimize->isEnabled());
    QCOMPARE(window_->StatusPanel(0)->text(), ui::LangText(152));
    // The word processor warms up as the service starts, off the GUI thread, before any file.
    QTRY_COMPARE(services_->hot_warmed.load(), 1);
    QCOMPARE(services_->hot_converted.load(), 0);
    // A .docx dropped into the input after warm-up must come out as a PDF of the same stem in the
    // output within 20 seconds.
    std::ofstream(home_->path() / "in" / "letter.docx") << "text";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(home_->path() / "out" / "letter.pdf"), 20000);
    // Stopping is not immediate: the test waits until the panel is neither running nor stopping
    // before it checks the controls and status message 151, against 152 while running.
    QTest::mouseClick(panel_->btnStop, Qt::LeftButton);
    QTRY_VERIFY(!panel_->Running() && !panel_->Stopping());
    QVERIFY(panel_->btnStart->isEnabled() && panel_->btnReturn->isEnabled());
    QCOMPARE(window_->StatusPanel(0)->text(), ui::LangText(151));
  }
};

QTEST_MAIN(HotFolderPanelTest)
#include "hot_folder_panel_test.moc"
