/*
 * Builds and runs the main window: the top band with its title panel, a stacked mode area that
 * switches between the chooser, the batch panel and the hot-folder panel, and a four-section
 * status bar. The panels report status, progress and requests by signal. Housekeeping keeps the
 * main progress bar's visibility in step, after mode changes and once a second. The first show
 * starts a printer check on a thread. A close during a run or a running service asks first and
 * then waits, and the close completes through CloseAfterRun.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/locations.h"
#include "ui/app_icons.h"
#include "ui/batch_panel.h"
#include "ui/frame_npages_layout.h"
#include "ui/hot_folder_panel.h"
#include "ui/language_adapter.h"
#include "ui/language_widgets.h"
#include "ui/options_entry.h"
#include "ui/output_marks_row.h"
#include "ui/progress_window.h"
#include "ui/shell_open.h"

namespace veltrane::ui {

namespace {

constexpr int kBaseWidth = 808;   // the window's size at scale 1 with the default font
constexpr int kBaseHeight = 511;
constexpr int kBandHeight = 113;
// How long a close waits for a cancelled run before it ends the word processor itself.
constexpr int kCloseWaitMs = 20000;

// Object names matter: ApplyLanguageSection finds components by them, so a renamed widget loses
// its language-file texts.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, bool wrap = false) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(wrap);
  return l;
}

}  // namespace

TfrmMain::TfrmMain(TWindowServices& services, int auto_run_type)
    : services_(services), auto_run_type_(auto_run_type) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Veltrane"));
  setWindowIcon(ProgramIcon());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildTopBand());
  modes_ = new QStackedWidget(central);
  modes_->setObjectName(QStringLiteral("pnlModes"));
  // BuildChooser parents its page to modes_, so modes_ must exist first.
  chooser_ = BuildChooser();
  batch_ = new TBatchPanel(modes_, services_);
  hot_ = new THotFolderPanel(modes_, services_);
  modes_->addWidget(chooser_);
  modes_->addWidget(batch_);
  modes_->addWidget(hot_);
  layout->addWidget(modes_, 1);
  setCentralWidget(central);
  BuildStatusBar();

  // The panels reach the window only through these signals; RunEnded completes a close that was
  // waiting for a cancelled run.
  connect(batch_, &TBatchPanel::StatusText, this, &TfrmMain::SetStatus);
  connect(batch_, &TBatchPanel::MainProgress, this, &TfrmMain::SetMainProgress);
  connect(batch_, &TBatchPanel::ProgressShown, this, [this] { Housekeeping(); });
  connect(batch_, &TBatchPanel::HotDirModeRequested, this, &TfrmMain::ShowHotDirMode);
  connect(batch_, &TBatchPanel::OptionsRequested, this, &TfrmMain::OpenOptions);
  connect(batch_, &TBatchPanel::AboutRequested, this, [] { OpenWithDesktop(QString::fromLatin1(kProjectPage)); });
  connect(batch_, &TBatchPanel::RunEnded, this, [this] {
    if (closing_) CloseAfterRun();
  });
  connect(hot_, &THotFolderPanel::StatusText, this, &TfrmMain::SetStatus);
  connect(hot_, &THotFolderPanel::MainProgress, this, &TfrmMain::SetMainProgress);
  connect(hot_, &THotFolderPanel::ReturnRequested, this, &TfrmMain::ReturnToBatchMode);
  connect(hot_, &THotFolderPanel::OptionsRequested, this, &TfrmMain::OpenOptions);
  connect(hot_, &THotFolderPanel::MinimizeRequested, this, &TfrmMain::MinimizeToTray);

  // Housekeeping follows the changes it watches; the timer catches what no signal reports.
  housekeeping_ = new QTimer(this);
  housekeeping_->setInterval(1000);
  connect(housekeeping_, &QTimer::timeout, this, &TfrmMain::Housekeeping);
  housekeeping_->start();

  BuildTray();
  // Runs after every child exists, because the section reaches widgets by object name.
  ApplyLanguage();
  batch_->LayoutPicker()->Synchronise();  // the layout's hint in the window's language

  // The initial mode.
  if (auto_run_type_ == 1) {
    modes_->setCurrentWidget(batch_);
    pnlTitle_->hide();
  } else if (auto_run_type_ == 2) {
    // ShowHotDirMode also fills and shows the title panel; the service itself starts only after
    // the printer check answers.
    ShowHotDirMode();
  } else {
    modes_->setCurrentWidget(chooser_);
    pnlTitle_->hide();
  }
  // 808 x 511 at scale 1 with the default font; larger when the texts need it. The layouts keep
  // the window from shrinking below what its texts need, also after a language change.
  resize(sizeHint().expandedTo(QSize(kBaseWidth, kBaseHeight)).expandedTo(minimumSizeHint()));
  // Centres the window on the primary screen's available area. For example, an 808 x 511 window on
  // a 1920 x 1040 area at (0,0) moves to (959-403, 519-255) = (556, 264).
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  Housekeeping();
}

// If the printer thread is still running, the destructor waits for it, so it never posts to a
// destroyed window. After OnPrinterChecked it is no longer joinable.
TfrmMain::~TfrmMain() {
  if (printer_check_.joinable()) printer_check_.join();
  if (tray_) tray_->hide();
}

// The panels, their menus and actions are the window's children, so one section names them all.
void TfrmMain::ApplyLanguage() { ApplyLanguageSection(*this, "frmMain"); }

// The gradient uses object coordinates, so 0 to 1 spans the band's width at any size, running from
// red at the left to blue at the right.
QWidget* TfrmMain::BuildTopBand() {
  auto* band = new QFrame(this);
  band->setObjectName(QStringLiteral("pnlTop"));
  band->setMinimumHeight(kBandHeight);
  band->setAutoFillBackground(true);
  QPalette pal = band->palette();
  QLinearGradient gradient(0, 0, 1, 0);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, QColor(128, 20, 28));
  gradient.setColorAt(1, QColor(40, 60, 110));
  pal.setBrush(QPalette::Window, gradient);
  pal.setColor(QPalette::WindowText, Qt::white);
  band->setPalette(pal);
  auto* layout = new QHBoxLayout(band);
  auto* logo = new QLabel(band);
  logo->setObjectName(QStringLiteral("imgLogo"));
  logo->setPixmap(ProgramIcon().pixmap(64, 64));
  auto* name = Label(band, "lblProduct", "Veltrane");
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 2.2);
  big.setBold(true);
  name->setFont(big);
  auto* slogan = Label(band, "lblSlogan", "Word-processor documents to PDF", true);
  auto* names = new QVBoxLayout;
  names->addStretch(1);
  names->addWidget(name);
  names->addWidget(slogan);
  names->addStretch(1);
  layout->addWidget(logo);
  layout->addLayout(names);
  layout->addSpacing(24);

  pnlTitle_ = new QFrame(band);
  pnlTitle_->setObjectName(QStringLiteral("pnlTitle"));
  auto* titleLayout = new QVBoxLayout(pnlTitle_);
  lblTitle = Label(pnlTitle_, "lblTitle", "", true);
  QFont bold = lblTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  lblTitle->setFont(bold);
  lblDescription = Label(pnlTitle_, "lblDescription", "", true);
  titleLayout->addWidget(lblTitle);
  titleLayout->addWidget(lblDescription);
  // A stretch of 100 against the trailing 1 gives the shown title panel nearly all the free width.
  layout->addWidget(pnlTitle_, 100);
  layout->addStretch(1);  // keeps the name at the left while the title panel is hidden
  return band;
}

// rbBatch starts checked and the button group makes the pair exclusive, so Next picks batch unless
// rbHotDir is checked.
QWidget* TfrmMain::BuildChooser() {
  auto* page = new QWidget(modes_);
  page->setObjectName(QStringLiteral("pnlChooser"));
  rbBatch = new QRadioButton(QStringLiteral("&Batch Convert Mode"), page);
  rbBatch->setObjectName(QStringLiteral("rbBatch"));
  rbBatch->setChecked(true);
  rbHotDir = new QRadioButton(QStringLiteral("&Hot Directories Mode"), page);
  rbHotDir->setObjectName(QStringLiteral("rbHotDir"));
  auto* group = new QButtonGroup(page);
  group->addButton(rbBatch);
  group->addButton(rbHotDir);
  auto* batchText = Label(page, "lblBatchText",
                          "Add documents to a list, then convert them all at once, each into its own PDF or all "
                          "merged into one.", true);
  auto* hotText = Label(page, "lblHotText",
                        "Watch a folder: every document copied into it is converted to PDF in an output folder.", true);
  auto* cmdTitle = Label(page, "lblCmdTitle", "Command Line Mode");
  QFont bold = cmdTitle->font();
  bold.setBold(true);
  cmdTitle->setFont(bold);
  auto* cmdText = Label(page, "lblCmdText",
                        "Convert from a terminal or a script: veltrane DOCUMENT OUTPUT.pdf, or many documents with "
                        "--batch, or the hot folder with --hotdir.", true);
  auto* cmdLink = Label(page, "lblCmdHelp", "<a href=\"help\">Command line help</a>");
  connect(cmdLink, &QLabel::linkActivated, this, [] {
    OpenWithDesktop(QString::fromStdString((platform::ProgramFolder() / "Command line.txt").string()));
  });
  auto* webLink = Label(page, "lblWeb", "<a href=\"web\">Veltrane on the web</a>");
  connect(webLink, &QLabel::linkActivated, this, [] { OpenWithDesktop(QString::fromLatin1(kProjectPage)); });

  auto* btnAbout = Button(page, "btnChooserAbout", "&About");
  auto* btnSettings = Button(page, "btnChooserSettings", "&Settings");
  auto* btnNext = Button(page, "btnNext", "&Next >");
  btnNext->setDefault(true);
  auto* btnExit = Button(page, "btnExit", "&Exit");
  connect(btnAbout, &QPushButton::clicked, this, [] { OpenWithDesktop(QString::fromLatin1(kProjectPage)); });
  connect(btnSettings, &QPushButton::clicked, this, [this] { OpenOptions(-1); });
  connect(btnNext, &QPushButton::clicked, this, &TfrmMain::Next);
  // close() goes through closeEvent, so Exit asks the same questions as the window's close button.
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });

  // Column 0 is a 24-pixel indent: mode titles span both columns and their descriptions sit in
  // column 1 below them. Row 7 stretches to push the buttons down.
  auto* grid = new QGridLayout(page);
  grid->setColumnMinimumWidth(0, 24);
  grid->addWidget(rbBatch, 0, 0, 1, 2);
  grid->addWidget(batchText, 1, 1);
  grid->addWidget(rbHotDir, 2, 0, 1, 2);
  grid->addWidget(hotText, 3, 1);
  grid->addWidget(cmdTitle, 4, 0, 1, 2);
  grid->addWidget(cmdText, 5, 1);
  grid->addWidget(cmdLink, 6, 1);
  grid->setRowStretch(7, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(webLink);
  buttons->addStretch(1);
  buttons->addWidget(btnAbout);
  buttons->addWidget(btnSettings);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnExit);
  grid->addLayout(buttons, 8, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  return page;
}

// Stretches of 120:200:320:50 share the bar. In section 2 the progress bar takes the stretch and
// the label after it is hidden, and section 3 holds only the icon. Ignored size policies let the
// stretches, not the texts, set the widths.
void TfrmMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  const int stretch[] = {120, 200, 320, 50};
  for (int i = 0; i < 4; ++i) {
    status_[i] = new QLabel(bar);
    status_[i]->setObjectName(QStringLiteral("lblStatus%1").arg(i));
    status_[i]->setTextFormat(Qt::PlainText);
    status_[i]->setMinimumWidth(20);
    status_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (i == 2) {
      mainProgress_ = new QProgressBar(bar);
      mainProgress_->setObjectName(QStringLiteral("ProgressBar1"));
      mainProgress_->setTextVisible(false);
      mainProgress_->setMaximumHeight(bar->fontMetrics().height());
      mainProgress_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      mainProgress_->hide();
      bar->addWidget(mainProgress_, stretch[i]);
      bar->addWidget(status_[i], 0);
      status_[i]->hide();
    } else {
      bar->addWidget(status_[i], stretch[i]);
    }
  }
  status_[3]->setPixmap(ProgramIcon().pixmap(bar->fontMetrics().height(), bar->fontMetrics().height()));
}

// Only sections 0 to 2 take text; any other index is ignored.
void TfrmMain::SetStatus(int panel, const QString& text) {
  if (panel >= 0 && panel < 3) status_[panel]->setText(text);
}

// A negative maximum is clamped to 0; a 0..0 range makes QProgressBar show a busy indicator.
void TfrmMain::SetMainProgress(int value, int maximum) {
  mainProgress_->setRange(0, std::max(maximum, 0));
  mainProgress_->setValue(value);
}

MainMode TfrmMain::Mode() const {
  if (modes_->currentWidget() == batch_) return MainMode::Batch;
  if (modes_->currentWidget() == hot_) return MainMode::HotDir;
  return MainMode::Chooser;
}

void TfrmMain::Next() {
  if (rbBatch->isChecked()) {
    modes_->setCurrentWidget(batch_);
    pnlTitle_->hide();
  } else {
    ShowHotDirMode();
  }
  Housekeeping();
}

void TfrmMain::ShowHotDirMode() {
  if (batch_->ProgressVisible()) return;
  batch_->HideDropDowns();
  modes_->setCurrentWidget(hot_);
  lblTitle->setText(LangText(147));
  lblDescription->setText(LangText(148));
  pnlTitle_->show();
  SetStatus(0, LangText(151));
  Housekeeping();
}

void TfrmMain::ReturnToBatchMode() {
  // The hot-folder settings are saved before the switch, and the hot-folder status text in section
  // 0 is cleared.
  hot_->SaveToSettings();
  pnlTitle_->hide();
  modes_->setCurrentWidget(batch_);
  SetStatus(0, QString());
  Housekeeping();
}

void TfrmMain::OpenOptions(int tab) {
  // Drop-downs are closed before the dialog opens, and the marks are refreshed after it returns,
  // since settings may have changed.
  batch_->HideDropDowns();
  ShowOptionsDialog(this, tab);
  batch_->Marks()->Refresh();
}

void TfrmMain::Housekeeping() {
  batch_->Housekeeping();
  // The main bar shows while a run's progress window does, and while the hot folder runs.
  mainProgress_->setVisible(batch_->ProgressWindow()->isVisible() || (Mode() == MainMode::HotDir && hot_->Running()));
}

// Runs on every show, including restores from the tray: the hand-off check, the progress window
// and the marks each time, the printer thread only once.
void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The printer's answer file is shared with a conversion in flight: prepared only while none runs.
  if (!batch_->RunActive() && !hot_->Running() && !hot_->Stopping()) {
    // On failure the window marks itself abandoned, lets closeEvent accept without questions, and
    // queues the close so that it runs after this show event.
    if (!services_.PrepareHandOff(this)) {
      abandoned_ = true;
      may_close_ = true;
      QTimer::singleShot(0, this, [this] { close(); });
      return;
    }
  }
  batch_->ProgressWindow()->setVisible(batch_->RunActive());
  batch_->Marks()->Refresh();
  if (shown_once_) return;
  shown_once_ = true;
  // Installing the printer waits for its set-up program: on a thread of its own, the answer
  // comes back through the event queue.
  printer_check_ = std::thread([this] {
    bool installed = false;
    std::string error;
    try {
      // Exceptions are caught inside the thread, because one escaping a std::thread ends the
      // program; the message travels back as text.
      installed = services_.InstallPrinterIfMissing();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The queued call runs OnPrinterChecked on the GUI thread. installed and error are captured by
    // value because the thread's locals end with it.
    QMetaObject::invokeMethod(this, [this, installed, error] { OnPrinterChecked(installed, error); }, Qt::QueuedConnection);
  });
}

void TfrmMain::OnPrinterChecked(bool installed, const std::string& error) {
  printer_check_.join();  // the thread has posted its answer and is at its end
  printer_checked_ = true;
  if (!error.empty()) QMessageBox::warning(this, LangText(130), QString::fromStdString(error));
  // A fresh install ends the program after a message; Abandoned() then reports it, and may_close_
  // skips the close questions.
  if (installed) {
    QMessageBox::information(this, LangText(109), LangText(114));
    abandoned_ = true;
    may_close_ = true;
    close();
    return;
  }
  // This is reached only when nothing was installed. Type 2 starts the service 500 ms later, with
  // hot_ as context, so the start is dropped if the panel is destroyed first.
  if (auto_run_type_ == 2) QTimer::singleShot(kAutoStartDelayMs, hot_, [this] { hot_->StartService(); });
}

// A busy batch run or hot-folder service is asked about first. On OK this close is ignored with
// closing_ set, and further attempts are ignored too; the real close comes from CloseAfterRun once
// the work ends.
void TfrmMain::closeEvent(QCloseEvent* event) {
  if (may_close_) {
    if (tray_) tray_->hide();
    event->accept();
    return;
  }
  if (closing_) {  // already waiting for the run or the service to end
    event->ignore();
    return;
  }
  if (Mode() == MainMode::Batch && batch_->RunActive()) {
    if (QMessageBox::question(this, LangText(130), LangText(131), QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok) {
      event->ignore();
      return;
    }
    // Cancel the run, wait for its worker (bounded), end the word processor, then close.
    closing_ = true;
    // With closing set, RunEnded calls CloseAfterRun. If the run has not ended after 20 s, the
    // timer ends the converters so the worker fails and RunEnded still arrives.
    batch_->SetClosing(true);
    batch_->CancelRun();
    QTimer::singleShot(kCloseWaitMs, this, [this] {
      if (!may_close_) services_.EndConverters();  // the worker then fails fast and ends
    });
    event->ignore();
    return;
  }
  if (Mode() == MainMode::HotDir && hot_->Running()) {
    QMessageBox box(QMessageBox::Warning, LangText(63), LangText(153), QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() != QMessageBox::Ok) {
      event->ignore();
      return;
    }
    closing_ = true;
    // The callback finishes the close once the service has stopped.
    hot_->StopService(true, [this] { CloseAfterRun(); });
    event->ignore();
    return;
  }
  if (tray_) tray_->hide();
  event->accept();
}

// Ends the converters, then closes with may_close_ set, so closeEvent accepts without asking
// again.
void TfrmMain::CloseAfterRun() {
  services_.EndConverters();
  may_close_ = true;
  close();
}

}  // namespace veltrane::ui
