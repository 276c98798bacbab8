/*
 * Implements the batch panel: a tree view over a TJobTableModel that wraps list_, the side
 * buttons, the output marks row, the layout picker and the convert buttons, all wired to the list
 * operations. The list operations here change list_ only through model_->Change with a lambda,
 * then call Housekeeping to update the empty-list hint and the buttons. Most of them return early
 * while ProgressVisible() is true. File dialogs are reached only through the `choose` functions,
 * which the constructor fills in.
 */
#include "ui/batch_panel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/job_list_file.h"
#include "platform/locations.h"
#include "settings/application_settings.h"
#include "ui/frame_npages_layout.h"
#include "ui/job_table_model.h"
#include "ui/option_dialog.h"
#include "ui/language_adapter.h"
#include "ui/output_marks_row.h"
#include "ui/progress_window.h"
#include "ui/shell_open.h"


namespace veltrane::ui {

namespace {

// The object name is what findChild and style sheets match on; the caption is read as UTF-8.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Same as Button, for menu actions parented to `parent`.
QAction* Action(QObject* parent, const char* name, const char* caption) {
  auto* a = new QAction(QString::fromUtf8(caption), parent);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// A pointer to member lets one helper read any string field of the security settings; with no
// current settings it gives an empty string.
QString SettingText(std::string settings::TSecuritySet::*member) {
  const settings::ApplicationSettings* s = settings::CurrentSettings();
  return s ? QString::fromStdString(s->security.*member) : QString();
}

}  // namespace

TBatchPanel::TBatchPanel(QWidget* parent, TWindowServices& services)
    : QWidget(parent), services_(services), run_(services, this) {
  setObjectName(QStringLiteral("pnlBatch"));
  setAcceptDrops(true);
  // model_ keeps list_, which is declared earlier in the class and so is already constructed here.
  model_ = new TJobTableModel(list_, this);
  // The progress window is parented to the top-level window, not to the panel.
  progress_ = new TfrmAddDirProgressing(window());
  progress_->adjustSize();
  progress_->winId();  // made now, so that a run's first show costs the GUI thread little
  // A 100 ms timer driving ScanTick; it is created here but not started.
  scan_timer_ = new QTimer(this);
  scan_timer_->setInterval(100);
  connect(scan_timer_, &QTimer::timeout, this, &TBatchPanel::ScanTick);
  // BuildWidgets must run first: BuildMenus gives btnListFile and btnMergeDrop their menus and
  // adds actRemove to lvFiles, all created in BuildWidgets.
  BuildWidgets();
  BuildMenus();
  ConnectRun();

  // Texts of the dialogs the panel opens, published for the language file.
  setProperty("FilterDocuments",
              QStringLiteral("All (*.docx *.doc *.dot *.rtf *.txt *.wri);;Word Document (DOC,DOCX) (*.doc *.docx);;"
                             "Word Templete (DOT) (*.dot);;Rich Text Format (RTF) (*.rtf);;Text File (TXT) (*.txt);;"
                             "WRI File (WRI) (*.wri)"));
  // The filter lambda below reads these properties at call time, so a text put in their place
  // later is used by the next dialog.
  setProperty("FilterMerge", QStringLiteral("PDF File (*.pdf);;All Files (*)"));
  setProperty("FilterList", QStringLiteral("Text File (*.txt)"));
  setProperty("FilterLog", QStringLiteral("CSV File (*.csv);;TXT File (*.txt);;All File (*)"));
  setProperty("OtherProductCaption", QStringLiteral("information"));
  setProperty("ScanCaption", QStringLiteral("Add files of directory"));  // the progress window's, during a long scan
  const auto filter = [this](const char* name) { return property(name).toString(); };

  // Opens in the given start folder; Cancel gives an empty list.
  choose.documents = [this, filter](const QString& start) {
    return QFileDialog::getOpenFileNames(this, QString(), start, filter("FilterDocuments"));
  };
  // Modal folder dialog preset with the last choice; anything but Accept gives nullopt.
  choose.folder_to_scan = [this](const FolderChoice& last) -> std::optional<FolderChoice> {
    TfrmSelectDir dialog(this, last);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  };
  choose.output_folder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, LangText(99), start);
  };
  // The save dialog's default suffix turns a name typed without an extension into a .pdf name;
  // value(0) gives an empty string when nothing was selected.
  choose.merge_target = [this, filter](const QString& proposed) {
    QFileDialog dialog(this, QString(), proposed, filter("FilterMerge"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  choose.list_to_import = [this, filter] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), filter("FilterList"));
  };
  // Shared by list export and log saving. The choosers copy `save` and `filter`, which in turn
  // hold `this`, so they are valid only while the panel exists.
  const auto save = [this](const QString& filter, const QString& suffix) {
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  choose.list_to_export = [save, filter] { return save(filter("FilterList"), QStringLiteral("txt")); };
  choose.log_to_save = [save, filter] { return save(filter("FilterLog"), QStringLiteral("csv")); };
  // Run once so that the initially empty list shows its hint and the convert buttons start
  // disabled.
  Housekeeping();
}

// The cancel flag is set before joining so the worker can stop early; joining is required because
// destroying a joinable std::thread calls std::terminate.
TBatchPanel::~TBatchPanel() {
  scan_cancel_ = true;
  if (scan_thread_.joinable()) scan_thread_.join();
}

void TBatchPanel::BuildWidgets() {
  lvFiles = new QTreeView(this);
  lvFiles->setObjectName(QStringLiteral("lvFiles"));
  lvFiles->setModel(model_);
  lvFiles->setRootIsDecorated(false);
  lvFiles->setItemsExpandable(false);
  lvFiles->setUniformRowHeights(true);  // fast with thousands of rows
  lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  lvFiles->setAllColumnsShowFocus(true);
  QHeaderView* header = lvFiles->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(true);
  const int em = fontMetrics().averageCharWidth();
  // Widths are scaled by the font's average character width. For example, at 8 pixels column 0 is
  // 200*8/8+4 = 204, and at 10 pixels it is 200*10/8+4 = 254.
  const int widths[] = {200, 100, 100, 200, 300};  // at the default font: 8 pixels per average character
  for (int c = 0; c < 5; ++c) header->resizeSection(c, widths[c] * em / 8 + 4);
  // Sorting always asks for ascending order, but the indicator is then read back from list_, so it
  // shows the column and direction the list actually applied.
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    model_->sort(column, Qt::AscendingOrder);
    lvFiles->header()->setSortIndicatorShown(true);
    lvFiles->header()->setSortIndicator(list_.SortColumn(), list_.Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    RefreshButtons();
  });
  connect(lvFiles, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
  connect(lvFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmList->popup(lvFiles->viewport()->mapToGlobal(at)); });
  // After each model reset the enabling follows the new contents.
  connect(model_, &QAbstractItemModel::modelReset, this, &TBatchPanel::RefreshButtons);
  connect(lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    SelectionFeedback();
    RefreshButtons();
  });

  // The hint over the empty list: a click on it adds documents, "Demo" adds the samples.
  lblEmptyHint = new QLabel(QStringLiteral("The list is empty. Please add some doc documents to begin ..."),
                            lvFiles->viewport());
  lblEmptyHint->setObjectName(QStringLiteral("lblEmptyHint"));
  lblEmptyHint->setWordWrap(true);
  lblEmptyHint->setAlignment(Qt::AlignCenter);
  lblEmptyHint->setCursor(Qt::PointingHandCursor);
  lblEmptyHint->installEventFilter(this);
  lblDemo = new QLabel(QStringLiteral("<a href=\"demo\">Demo</a>"), lvFiles->viewport());
  lblDemo->setObjectName(QStringLiteral("lblDemo"));
  connect(lblDemo, &QLabel::linkActivated, this, [this] { AddSamples(); });
  // Viewport events reposition the hint on resize; mouse presses on the view or the viewport close
  // the drop-downs.
  lvFiles->viewport()->installEventFilter(this);
  lvFiles->installEventFilter(this);

  btnAdd = Button(this, "btnAdd", "&Add");
  btnListFile = new QToolButton(this);
  btnListFile->setObjectName(QStringLiteral("btnListFile"));
  btnListFile->setArrowType(Qt::DownArrow);
  btnListFile->setToolTip(QStringLiteral("Import or export the list"));
  btnAddFolder = Button(this, "btnAddFolder", "&Add Folder");
  btnRemove = Button(this, "btnRemove", "&Remove");
  btnClear = Button(this, "btnClear", "&Clear");
  connect(btnAdd, &QPushButton::clicked, this, &TBatchPanel::AddDocuments);
  connect(btnAddFolder, &QPushButton::clicked, this, &TBatchPanel::AddFolder);
  connect(btnRemove, &QPushButton::clicked, this, &TBatchPanel::RemoveSelected);
  connect(btnClear, &QPushButton::clicked, this, &TBatchPanel::ClearList);

  auto* side = new QVBoxLayout;
  auto* addRow = new QHBoxLayout;
  addRow->setSpacing(0);
  addRow->addWidget(btnAdd, 1);
  addRow->addWidget(btnListFile);
  side->addLayout(addRow);
  side->addWidget(btnAddFolder);
  side->addWidget(btnRemove);
  side->addWidget(btnClear);
  side->addStretch(1);

  marks_ = new TOutputMarksRow(this);
  connect(marks_, &TOutputMarksRow::OpenOptions, this, &TBatchPanel::OptionsRequested);

  btnAbout = Button(this, "btnAbout", "A&bout");
  btnHelp = Button(this, "btnHelp", "&Help");
  btnSettings = Button(this, "btnSettings", "&Settings");
  btnHotDirMode = Button(this, "btnHotDirMode", "Hot Directories &Mode");
  connect(btnAbout, &QPushButton::clicked, this, &TBatchPanel::AboutRequested);
  connect(btnHelp, &QPushButton::clicked, this, &TBatchPanel::AboutRequested);
  // Emits -1 rather than a page number, unlike Customize in the layout picker, which asks for
  // kLayoutPage.
  connect(btnSettings, &QPushButton::clicked, this, [this] { emit OptionsRequested(-1); });
  connect(btnHotDirMode, &QPushButton::clicked, this, &TBatchPanel::HotDirModeRequested);

  // The page-layout picker: "Layout", the current layout's picture and its drop-down.
  auto* lblLayout = new QLabel(QStringLiteral("Layout"), this);
  lblLayout->setObjectName(QStringLiteral("lblLayout"));
  imgLayout = new QLabel(this);
  imgLayout->setObjectName(QStringLiteral("imgLayout"));
  btnLayoutDrop = new QToolButton(this);
  btnLayoutDrop->setObjectName(QStringLiteral("btnLayoutDrop"));
  btnLayoutDrop->setArrowType(Qt::DownArrow);
  btnLayoutDrop->setToolTip(QStringLiteral("Pages per sheet"));
  // The picker drops down over the panel; choosing a preset shows its picture here, and its
  // "Customize..." opens the options dialog on the layout page.
  layoutPicker_ = new TFrameNPagesLayout(this);
  // As a Qt::Popup the picker is a top-level window placed in global coordinates, and it closes on
  // a click outside it.
  layoutPicker_->setWindowFlags(Qt::Popup);
  // Presets are drawn as tall as the drop button, so the bottom row keeps its height.
  const int pictureHeight = btnLayoutDrop->sizeHint().height();
  layoutPicker_->on_select = [this, pictureHeight](int number) {
    imgLayout->setPixmap(LayoutPresetPicture(number, pictureHeight));
    imgLayout->setToolTip(layoutPicker_->PresetButton(number)->toolTip());  // in the window's language
  };
  // The picker hides before the signal, so it is not left over the options dialog. Synchronise
  // runs after the signal returns; with a direct connection the handlers have finished by then.
  layoutPicker_->on_customize = [this] {
    layoutPicker_->hide();
    emit OptionsRequested(TfrmOption::kLayoutPage);
    layoutPicker_->Synchronise();
  };
  // Synchronised once at construction, after both callbacks are assigned.
  layoutPicker_->Synchronise();
  // A second click hides the picker. Otherwise the merge menu is hidden so only one drop-down is
  // open. adjustSize runs first so the height is current, and the picker is moved up by that
  // height, so its bottom edge meets the button's top and it opens upward. That menu exists by the
  // time of any click, because BuildMenus runs during construction.
  connect(btnLayoutDrop, &QToolButton::clicked, this, [this] {
    if (layoutPicker_->isVisible()) {
      layoutPicker_->hide();
      return;
    }
    btnMergeDrop->menu()->hide();
    layoutPicker_->adjustSize();
    layoutPicker_->move(btnLayoutDrop->mapToGlobal(QPoint(0, -layoutPicker_->height())));
    layoutPicker_->show();
  });

  sbtConvertAs = Button(this, "sbtConvertAs", "Convert And &Save As");
  QFont bold = sbtConvertAs->font();
  bold.setBold(true);
  sbtConvertAs->setFont(bold);
  sbtConvertAs->setDefault(true);
  btnMergeDrop = new QToolButton(this);
  btnMergeDrop->setObjectName(QStringLiteral("btnMergeDrop"));
  btnMergeDrop->setArrowType(Qt::DownArrow);
  // With InstantPopup, a click on the arrow opens the menu at once instead of emitting clicked.
  btnMergeDrop->setPopupMode(QToolButton::InstantPopup);
  btnMergeDrop->setToolTip(QStringLiteral("Convert and merge into one PDF"));
  connect(sbtConvertAs, &QPushButton::clicked, this, &TBatchPanel::ConvertAndSaveAs);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnAbout);
  bottom->addWidget(btnHelp);
  bottom->addWidget(btnSettings);
  bottom->addWidget(btnHotDirMode);
  bottom->addStretch(1);
  bottom->addWidget(lblLayout);
  bottom->addWidget(imgLayout);
  bottom->addWidget(btnLayoutDrop);
  bottom->addSpacing(12);
  auto* convertRow = new QHBoxLayout;
  convertRow->setSpacing(0);
  convertRow->addWidget(sbtConvertAs);
  convertRow->addWidget(btnMergeDrop);
  bottom->addLayout(convertRow);

  // The list and the side buttons fill row 0. The marks row and the bottom row span both columns.
  // Stretch on row 0 and column 0 gives any extra space to the list.
  auto* grid = new QGridLayout(this);
  grid->addWidget(lvFiles, 0, 0);
  grid->addLayout(side, 0, 1);
  grid->addWidget(marks_, 1, 0, 1, 2);
  grid->addLayout(bottom, 2, 0, 1, 2);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);
}

void TBatchPanel::BuildMenus() {
  actOpen = Action(this, "actOpen", "&Open");
  actAdd = Action(this, "actAdd", "&Add");
  actAddFolder = Action(this, "actAddFolder", "Add &Folder");
  actRemove = Action(this, "actRemove", "&Remove");
  // The shortcut is added to lvFiles with WidgetWithChildrenShortcut, so Delete works only while
  // focus is inside the list.
  actRemove->setShortcut(QKeySequence::Delete);
  actRemove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actClear = Action(this, "actClear", "&Clear");
  actRemoveFailed = Action(this, "actRemoveFailed", "R&emove Failed Items");
  actRemoveSucceeded = Action(this, "actRemoveSucceeded", "Re&move Succeeded Items");
  actSaveLog = Action(this, "actSaveLog", "Save Log As...");
  actImport = Action(this, "actImport", "I&mport List");
  actExport = Action(this, "actExport", "&Export List");
  actMerge = Action(this, "actMerge", "Convert and Me&ger to One PDF");
  lvFiles->addAction(actRemove);
  connect(actOpen, &QAction::triggered, this, &TBatchPanel::OpenSelected);
  connect(actAdd, &QAction::triggered, this, &TBatchPanel::AddDocuments);
  connect(actAddFolder, &QAction::triggered, this, &TBatchPanel::AddFolder);
  connect(actRemove, &QAction::triggered, this, &TBatchPanel::RemoveSelected);
  connect(actClear, &QAction::triggered, this, &TBatchPanel::ClearList);
  connect(actRemoveFailed, &QAction::triggered, this, &TBatchPanel::RemoveFailed);
  connect(actRemoveSucceeded, &QAction::triggered, this, &TBatchPanel::RemoveSucceeded);
  connect(actSaveLog, &QAction::triggered, this, &TBatchPanel::SaveLog);
  connect(actImport, &QAction::triggered, this, &TBatchPanel::ImportList);
  connect(actExport, &QAction::triggered, this, &TBatchPanel::ExportList);
  connect(actMerge, &QAction::triggered, this, &TBatchPanel::ConvertAndMerge);

  pmList = new QMenu(this);
  pmList->setObjectName(QStringLiteral("pmList"));
  pmList->addAction(actOpen);
  // The default action is shown in bold; a double-click calls the same OpenSelected.
  pmList->setDefaultAction(actOpen);
  pmList->addSeparator();
  pmList->addAction(actAdd);
  pmList->addAction(actAddFolder);
  pmList->addAction(actRemove);
  pmList->addAction(actClear);
  pmList->addSeparator();
  pmList->addAction(actRemoveFailed);
  pmList->addAction(actRemoveSucceeded);
  pmList->addSeparator();
  pmList->addAction(actSaveLog);

  auto* listFileMenu = new QMenu(this);
  listFileMenu->setObjectName(QStringLiteral("pmListFile"));
  listFileMenu->addAction(actImport);
  listFileMenu->addAction(actExport);
  btnListFile->setMenu(listFileMenu);
  btnListFile->setPopupMode(QToolButton::InstantPopup);

  auto* mergeMenu = new QMenu(this);
  mergeMenu->setObjectName(QStringLiteral("pmMerge"));
  mergeMenu->addAction(actMerge);
  btnMergeDrop->setMenu(mergeMenu);
}

bool TBatchPanel::eventFilter(QObject* watched, QEvent* event) {
  // The release on the hint is consumed by returning true. All other events fall through to the
  // base filter, so resizing and clicks in the list still work normally.
  if (watched == lblEmptyHint && event->type() == QEvent::MouseButtonRelease) {
    AddDocuments();
    return true;
  }
  if (watched == lvFiles->viewport() && event->type() == QEvent::Resize) PlaceEmptyHint();
  if ((watched == lvFiles->viewport() || watched == lvFiles) && event->type() == QEvent::MouseButtonPress)
    HideDropDowns();
  return QWidget::eventFilter(watched, event);
}

// Centres the hint horizontally at one third of the viewport height, with the Demo link 8 px below
// it. For example, with a 600x300 viewport and a 400 px hint: width = min(580, max(400,200)) =
// 400, x = (600-400)/2 = 100, y = 100.
void TBatchPanel::PlaceEmptyHint() {
  const QRect area = lvFiles->viewport()->rect();
  const QSize hint = lblEmptyHint->sizeHint();
  const int width = std::min(area.width() - 20, std::max(hint.width(), 200));
  const int height = lblEmptyHint->heightForWidth(width);
  lblEmptyHint->setGeometry((area.width() - width) / 2, area.height() / 3, width, std::max(height, hint.height()));
  const QSize demo = lblDemo->sizeHint();
  lblDemo->setGeometry((area.width() - demo.width()) / 2, lblEmptyHint->geometry().bottom() + 8, demo.width(),
                       demo.height());
}

void TBatchPanel::HideDropDowns() {
  layoutPicker_->hide();
  // Checked because btnMergeDrop has a menu only once BuildMenus has run.
  if (btnMergeDrop->menu()) btnMergeDrop->menu()->hide();
}

// selectedRows gives one index per fully selected row in selection order. Sorting puts them in
// list order, so front() is the top-most selected row.
std::vector<std::size_t> TBatchPanel::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& i : lvFiles->selectionModel()->selectedRows()) rows.push_back(static_cast<std::size_t>(i.row()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The wait cursor covers a change that may add and de-duplicate many paths on the GUI thread; it
// is restored before Housekeeping.
void TBatchPanel::AddPaths(const std::vector<std::string>& paths, bool remove_duplicates) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_->Change([&](app::JobList& list) {
    list.AddJobs(paths);
    if (remove_duplicates) list.RemoveDuplicates();
  });
  QApplication::restoreOverrideCursor();
  Housekeeping();
}

// The dialog starts from the stored hloadpdfpath. The first chosen file is then stored back there,
// so the next dialog starts from it. Duplicates are removed after adding.
void TBatchPanel::AddDocuments() {
  if (ProgressVisible()) return;
  const QStringList files = choose.documents(SettingText(&settings::TSecuritySet::hloadpdfpath));
  if (files.isEmpty()) return;
  if (settings::ApplicationSettings* s = settings::CurrentSettings()) s->security.hloadpdfpath = files.front().toStdString();
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(f.toStdString());
  AddPaths(paths, true);
}

// A joinable scan thread blocks a new scan, so at most one scan runs at a time. The accepted
// choice is remembered to preset the next dialog.
void TBatchPanel::AddFolder() {
  if (ProgressVisible() || ScanActive()) return;
  const auto choice = choose.folder_to_scan(last_scan_);
  if (!choice) return;
  last_scan_ = *choice;
  ScanFolderAsync(*choice, true);
}

// The four sample documents are taken from the program folder, and duplicates are removed as for
// added documents.
void TBatchPanel::AddSamples() {
  const std::filesystem::path folder = platform::ProgramFolder();
  std::vector<std::string> paths;
  for (const char* name : {"Demo(Word).doc", "Demo(rtf).rtf", "Demo(wri).wri", "Demo(txt).txt"})
    paths.push_back((folder / name).string());
  AddPaths(paths, true);
}

void TBatchPanel::RemoveSelected() {
  if (ProgressVisible()) return;
  const auto rows = SelectedRows();
  if (rows.empty()) return;
  model_->Change([&](app::JobList& list) { list.RemoveRows(rows); });
  Housekeeping();
}

// An already empty list gets a message box instead of a change.
void TBatchPanel::ClearList() {
  if (ProgressVisible()) return;
  if (list_.empty()) {
    QMessageBox::information(this, LangText(130), LangText(82));
    return;
  }
  model_->Change([](app::JobList& list) { list.Clear(); });
  Housekeeping();
}

// No progress check here: RefreshButtons disables this action while progress is shown.
void TBatchPanel::RemoveFailed() {
  model_->Change([](app::JobList& list) { list.RemoveFailed(); });
  Housekeeping();
}

void TBatchPanel::RemoveSucceeded() {
  model_->Change([](app::JobList& list) { list.RemoveSucceeded(); });
  Housekeeping();
}

// Opens only the current row, not the whole selection.
void TBatchPanel::OpenSelected() {
  const QModelIndex current = lvFiles->currentIndex();
  if (!current.isValid() || ProgressVisible()) return;
  OpenWithDesktop(QString::fromStdString(list_.Row(static_cast<std::size_t>(current.row())).JobPath));
}

// The exception is caught inside the Change lambda, so Change itself returns normally. The cursor
// is restored before the error box appears.
void TBatchPanel::ImportList() {
  if (ProgressVisible()) return;
  const QString file = choose.list_to_import();
  if (file.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  model_->Change([&](app::JobList& list) {
    try {
      app::ImportJobList(file.toStdString(), list);
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  QApplication::restoreOverrideCursor();
  if (!error.empty()) QMessageBox::critical(this, LangText(130), QString::fromStdString(error));
  Housekeeping();
}

// An empty list is not exported; a write error is reported in a message box.
void TBatchPanel::ExportList() {
  if (list_.empty()) return;
  const QString file = choose.list_to_export();
  if (file.isEmpty()) return;
  try {
    app::ExportJobList(file.toStdString(), list_);
  } catch (const std::exception& e) {
    QMessageBox::critical(this, LangText(130), QString::fromStdString(e.what()));
  }
}

// A write error is shown and ends here; after a successful write the user is asked whether to open
// the log.
void TBatchPanel::SaveLog() {
  const QString file = choose.log_to_save();
  if (file.isEmpty()) return;
  try {
    app::WriteRunLog(file.toStdString(), list_.Rows());
  } catch (const std::exception& e) {
    QMessageBox::critical(this, LangText(130), QString::fromStdString(e.what()));
    return;
  }
  if (QMessageBox::question(this, LangText(157), LangText(156), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
    OpenWithDesktop(file);
}

// With one row selected, status panel 1 shows that row's caption; with several it is cleared, and
// panel 0 shows the count. With no selection, panel 0 shows the total row count between
// LangText(115) and LangText(111).
void TBatchPanel::SelectionFeedback() {
  if (ProgressVisible()) return;
  const auto rows = SelectedRows();
  if (!rows.empty()) {
    emit StatusText(1, rows.size() == 1 ? QString::fromStdString(list_.Row(rows.front()).Caption) : QString());
    emit StatusText(0, QStringLiteral("%1 %2").arg(rows.size()).arg(LangText(110)));
  } else {
    emit StatusText(1, QString());
    emit StatusText(0, QStringLiteral("%1 %2 %3 ").arg(LangText(115)).arg(list_.size()).arg(LangText(111)));
  }
}

// True during a long folder scan as well as during a run.
bool TBatchPanel::ProgressVisible() const { return progress_->isVisible() || run_.Active(); }

// While progress is shown, only the listed actions are disabled and the function returns, so
// buttons keep their state. Otherwise enabling follows the selection and whether the list has
// rows; merging needs at least two rows.
void TBatchPanel::RefreshButtons() {
  const bool locked = ProgressVisible();
  for (QAction* a : {actOpen, actAdd, actAddFolder, actRemove, actClear, actRemoveFailed, actRemoveSucceeded, actSaveLog})
    a->setEnabled(!locked);
  if (locked) return;
  const bool selected = lvFiles->selectionModel() && lvFiles->selectionModel()->hasSelection();
  const bool rows = !list_.empty();
  btnRemove->setEnabled(selected);
  actOpen->setEnabled(selected);
  actRemove->setEnabled(selected);
  btnClear->setEnabled(rows);
  actClear->setEnabled(rows);
  actRemoveFailed->setEnabled(rows);
  actRemoveSucceeded->setEnabled(rows);
  actSaveLog->setEnabled(rows);
  actMerge->setEnabled(list_.size() > 1);
  Housekeeping();
}

// The hint's visibility changes only when it differs from the list's emptiness. isVisibleTo
// ignores whether the panel itself is shown, and the hint is repositioned when it reappears. While
// progress is shown the function returns before the button enabling, so a run's disabled controls
// are not enabled again.
void TBatchPanel::Housekeeping() {
  const bool empty = list_.empty();
  if (lblEmptyHint->isVisibleTo(lvFiles->viewport()) != empty || lblDemo->isVisibleTo(lvFiles->viewport()) != empty) {
    lblEmptyHint->setVisible(empty);
    lblDemo->setVisible(empty);
    if (empty) PlaceEmptyHint();
  }
  if (ProgressVisible()) return;
  actExport->setEnabled(!empty);
  sbtConvertAs->setEnabled(!empty);
  btnMergeDrop->setEnabled(!empty && list_.size() > 1);
}

// Drags are accepted only when they carry URLs and no progress is shown; otherwise they are
// ignored.
void TBatchPanel::dragEnterEvent(QDragEnterEvent* event) {
  if (!ProgressVisible() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

}  // namespace veltrane::ui
