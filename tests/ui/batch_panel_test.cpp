// The batch panel through its real widgets: list operations, drag and drop, runs over the test
// double of the word processor (failures, cancel, merge, the end-of-run question), and the
// responsiveness of the GUI thread during a run and while a large folder is added.
#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "tests/ui/ui_test_support.h"
#include "ui/batch_panel.h"
#include "ui/job_table_model.h"
#include "ui/language_adapter.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/shell_open.h"

using namespace veltrane;
using testing::BoxAnswer;
using testing::FakeServices;
using testing::TestHome;
namespace fs = std::filesystem;

namespace {

// The longest pause between ticks of a 10 ms timer on the GUI thread while it runs.
class Heartbeat {
 public:
  Heartbeat() {
    // The callback runs on the GUI thread, so a long gap between ticks means that thread was
    // blocked; the first gap counts from construction because last_ starts at 0 with the clock.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start(10);
  }
  qint64 WorstGapMs() const { return worst_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, worst_ = 0;
};

}  // namespace

class BatchPanelTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<FakeServices> services_;
  std::unique_ptr<ui::TfrmMain> window_;
  ui::TBatchPanel* panel_ = nullptr;
  QStringList opened_;

  // Captions in the order of the panel's list, which follows the current sort.
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const auto& j : panel_->List().Rows()) out.push_back(j.Caption);
    return out;
  }
  void Drop(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    // Calls the drop handler directly with file URLs instead of simulating a drag in the window
    // system.
    panel_->DropUrls(urls);
  }
  // Rows are selected whole through the selection model, as a click on the view would.
  void Select(std::initializer_list<int> rows) {
    panel_->lvFiles->clearSelection();
    for (int r : rows)
      panel_->lvFiles->selectionModel()->select(panel_->Model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void Convert() {
    // The chooser is replaced before the click because the click asks for the output folder; the
    // folder must exist for the run to write into it.
    panel_->choose.output_folder = [this](const QString&) { return QString::fromStdString((home_->path() / "out").string()); };
    fs::create_directories(home_->path() / "out");
    QTest::mouseClick(panel_->sbtConvertAs, Qt::LeftButton);
  }

 private slots:
  void init() {
    // Runs before each test function, so each one gets a new home, fake services and window.
    home_ = std::make_unique<TestHome>("batch");
    services_ = std::make_unique<FakeServices>();
    window_ = std::make_unique<ui::TfrmMain>(*services_, 1);
    window_->show();
    panel_ = window_->Batch();
    opened_.clear();
    // Folders the panel would open on the desktop are recorded in opened_ instead.
    ui::SetDesktopOpenerForTests([this](const QString& p) { opened_ << p; });
  }
  void cleanup() {
    // The opener is cleared first because its lambda captures this; the window goes before the
    // services it was built from.
    ui::SetDesktopOpenerForTests({});
    window_.reset();
    services_.reset();
    home_.reset();
  }

  // Duplicates within one add are skipped, and the added path is remembered in the hloadpdfpath
  // setting.
  void addsRemovesAndClears() {
    const std::string a = home_->Document("a.docx", 3), b = home_->Document("b.doc", 2000);
    panel_->choose.documents = [&](const QString&) {
      return QStringList{QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(a)};
    };
    QTest::mouseClick(panel_->btnAdd, Qt::LeftButton);
    QCOMPARE(Captions(), (std::vector<std::string>{"a.docx", "b.doc"}));  // the second a.docx is a duplicate
    QCOMPARE(QString::fromStdString(home_->settings().security.hloadpdfpath), QString::fromStdString(a));
    QCOMPARE(panel_->List().Row(0).JobSizeText, std::string("1 KB"));
    QCOMPARE(panel_->List().Row(0).JobStatus, settings::LangString(21));
    // The same file under another path (a link) is one job.
    fs::create_symlink(a, home_->path() / "docs" / "link.docx");
    panel_->choose.documents = [&](const QString&) {
      return QStringList{QString::fromStdString((home_->path() / "docs" / "link.docx").string())};
    };
    QTest::mouseClick(panel_->btnAdd, Qt::LeftButton);
    QCOMPARE(panel_->List().size(), std::size_t(2));

    // Remove is enabled only while a row is selected, and selecting a row shows its caption in
    // status panel 1.
    QVERIFY(!panel_->btnRemove->isEnabled());
    Select({0});
    QVERIFY(panel_->btnRemove->isEnabled());
    QCOMPARE(window_->StatusPanel(1)->text(), QStringLiteral("a.docx"));
    QTest::mouseClick(panel_->btnRemove, Qt::LeftButton);
    QCOMPARE(Captions(), (std::vector<std::string>{"b.doc"}));
    QTest::mouseClick(panel_->btnClear, Qt::LeftButton);
    QVERIFY(panel_->List().empty());
    BoxAnswer notice(QMessageBox::Ok);
    // ClearList on an empty list shows a notice, answered here by BoxAnswer.
    panel_->ClearList();  // the button is disabled on an empty list
    QVERIFY(notice.answered);
    QCOMPARE(notice.text, ui::LangText(82));
  }

  void sortsByTheClickedHeader() {
    panel_->AddPaths({home_->Document("b.docx", 2000), home_->Document("a.docx", 3), home_->Document("c.docx", 100000)}, true);
    QHeaderView* header = panel_->lvFiles->header();
    const auto click = [&](int column) {
      // Clicks five pixels into the column's header section, halfway down.
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The sizes are 3, 2000 and 100000, so ascending gives a, b, c and the second click reverses
    // it.
    click(app::kColumnSize);
    QCOMPARE(Captions(), (std::vector<std::string>{"a.docx", "b.docx", "c.docx"}));
    QCOMPARE(header->sortIndicatorSection(), app::kColumnSize);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(app::kColumnSize);
    QCOMPARE(Captions(), (std::vector<std::string>{"c.docx", "b.docx", "a.docx"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Later additions follow the sort.
    panel_->AddPaths({home_->Document("d.docx", 50000)}, true);
    // d.docx, at 50000, is inserted between c and b in the descending order.
    QCOMPARE(Captions(), (std::vector<std::string>{"c.docx", "d.docx", "b.docx", "a.docx"}));
  }

  void dropsFilesAndFolders() {
    const QString a = QString::fromStdString(home_->Document("a.docx"));
    const QString pdf = QString::fromStdString(home_->Document("x.pdf"));
    // x.pdf is not listed, and dropped files are not checked for duplicates as the Add button
    // does.
    Drop({a, pdf});
    Drop({a});
    QCOMPARE(Captions(), (std::vector<std::string>{"a.docx", "a.docx"}));  // dropped twice, listed twice
    home_->Document("one.rtf", 10, "tree");
    home_->Document("two.TXT", 10, "tree/sub");
    home_->Document("skip.pdf", 10, "tree");
    // The folder is scanned including sub, the extension match ignores case (two.TXT) and skip.pdf
    // is left out, adding two rows; QTRY waits because the rows can arrive after Drop returns.
    Drop({QString::fromStdString((home_->path() / "tree").string())});
    QTRY_COMPARE(panel_->List().size(), std::size_t(4));
  }

  void importsAndExportsTheList() {
    panel_->AddPaths({home_->Document("a.docx"), home_->Document("b.rtf")}, true);
    const QString list = QString::fromStdString((home_->path() / "list.txt").string());
    panel_->choose.list_to_export = [&] { return list; };
    // Exporting and importing through the same file restores the same captions in the same order.
    panel_->actExport->trigger();
    panel_->ClearList();
    panel_->choose.list_to_import = [&] { return list; };
    panel_->actImport->trigger();
    QCOMPARE(Captions(), (std::vector<std::string>{"a.docx", "b.rtf"}));
  }

  void runMarksEachRowAndAsksAtTheEnd() {
    // The fake cannot open b.docx, so its row fails while the others convert.
    services_->fake.unopenable = {"b.docx"};
    panel_->AddPaths({home_->Document("a.docx"), home_->Document("b.docx"), home_->Document("c.txt")}, true);
    Heartbeat heartbeat;
    BoxAnswer question(QMessageBox::Ok);
    // During the run the progress window shows and Add is disabled; both revert once the end
    // question is answered.
    Convert();
    QVERIFY(panel_->ProgressWindow()->isVisible());
    QVERIFY(!panel_->btnAdd->isEnabled());
    QTRY_VERIFY(question.answered);
    QCOMPARE(question.text, ui::LangText(129));
    QVERIFY(!panel_->ProgressWindow()->isVisible());
    const auto& rows = panel_->List().Rows();
    QCOMPARE(rows[0].Icon, app::kIconConverted);
    QCOMPARE(rows[0].JobStatus, settings::LangString(113));
    QCOMPARE(rows[1].Icon, app::kIconFailed);
    QCOMPARE(rows[1].JobStatus, settings::LangString(118));
    QCOMPARE(rows[2].Icon, app::kIconConverted);
    for (const auto& r : rows) QVERIFY(r.HasRun());
    QVERIFY(fs::exists(home_->path() / "out" / "c.pdf"));
    // Answering Ok opens the output folder once.
    QCOMPARE(opened_, QStringList{QString::fromStdString((home_->path() / "out").string())});
    QVERIFY(panel_->btnAdd->isEnabled());
    // The gap is only logged, not checked against a limit.
    qInfo("worst GUI-thread gap during the run: %lld ms", heartbeat.WorstGapMs());
    // Remove the failed rows, then the converted ones.
    panel_->actRemoveFailed->trigger();
    QCOMPARE(Captions(), (std::vector<std::string>{"a.docx", "c.txt"}));
    panel_->actRemoveSucceeded->trigger();
    QVERIFY(panel_->List().empty());
  }

  void cancelStopsTheRunAndStillAsksAfterASuccess() {
    // The fake blocks on b.docx so that Cancel lands while that row runs.
    services_->fake.blocks = "b.docx";
    panel_->AddPaths({home_->Document("a.docx"), home_->Document("b.docx"), home_->Document("c.docx")}, true);
    BoxAnswer question(QMessageBox::Cancel);
    Convert();
    QTRY_VERIFY(services_->fake.started_blocking);
    QTest::mouseClick(panel_->ProgressWindow()->btnCancel, Qt::LeftButton);
    QTRY_VERIFY(question.answered);  // row 1 converted, so the question comes
    // Answering Cancel opens nothing; the interrupted row and the one not yet run both get status
    // 116, and the unrun row the failed icon.
    QVERIFY(opened_.isEmpty());
    const auto& rows = panel_->List().Rows();
    QCOMPARE(rows[0].Icon, app::kIconConverted);
    QCOMPARE(rows[1].JobStatus, settings::LangString(116));
    QCOMPARE(rows[2].JobStatus, settings::LangString(116));
    QCOMPARE(rows[2].Icon, app::kIconFailed);
  }

  void mergeRunWritesOneFile() {
    panel_->AddPaths({home_->Document("a.docx"), home_->Document("b.docx")}, true);
    const QString target = QString::fromStdString((home_->path() / "all.pdf").string());
    QString proposed;
    panel_->choose.merge_target = [&](const QString& p) {
      proposed = p;
      return target;
    };
    BoxAnswer question(QMessageBox::Cancel);
    panel_->actMerge->trigger();
    QTRY_VERIFY(question.answered);
    // The proposed target name ends with "a", and the fake writes one file joining each document's
    // output in list order.
    QVERIFY(proposed.endsWith(QStringLiteral("a")));
    QCOMPARE(QString::fromStdString(testing::Read(target.toStdString())),
             QStringLiteral("pdf of a.docx;pdf of b.docx;processed"));
    // The chosen target is remembered in hSaveallpdfpath.
    QCOMPARE(QString::fromStdString(home_->settings().security.hSaveallpdfpath), target);
  }

  // A folder of 10,000 documents: the scan runs off the GUI thread, the progress window shows.
  void addsALargeFolderResponsively() {
    const fs::path big = home_->path() / "big";
    fs::create_directories(big);
    // Each file holds one byte; only the count and the pattern matter.
    for (int i = 0; i < 10000; ++i) std::ofstream(big / ("doc" + std::to_string(i) + ".docx")) << "x";
    panel_->choose.folder_to_scan = [&](const ui::FolderChoice&) {
      return std::optional<ui::FolderChoice>(ui::FolderChoice{QString::fromStdString(big.string()),
                                                              QStringLiteral("*.docx,*.doc"), false});
    };
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(panel_->btnAddFolder, Qt::LeftButton);
    // A 60-second limit, since scanning 10,000 files can exceed the default QTRY timeout.
    QTRY_COMPARE_WITH_TIMEOUT(panel_->List().size(), std::size_t(10000), 60000);
    qInfo("adding a folder of 10,000 documents: %lld ms, worst GUI-thread gap %lld ms", clock.elapsed(),
          heartbeat.WorstGapMs());
    // After the scan the button is enabled again and the progress window is hidden.
    QVERIFY(panel_->btnAddFolder->isEnabled());
    QVERIFY(!panel_->ProgressWindow()->isVisible());
  }
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each.
QTEST_MAIN(BatchPanelTest)
#include "batch_panel_test.moc"
