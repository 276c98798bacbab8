/*
 * Drives the hot-folder service from a panel of three folder edits, two option boxes and start and
 * stop buttons. The edits and boxes are loaded from the application settings at construction and
 * written back when a box is clicked or the service starts. The service and its converter are
 * created on the first start and reused after that. ReportingConverter wraps the converter the
 * window services supply, so each file's name and a half-full progress bar reach the status bar
 * through queued calls. Stopping runs on the stopper_ thread, and a queued call back on the GUI
 * thread joins that thread and unlocks the controls, so Stopping() stays true until then.
 */
#include "ui/hot_folder_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "hotdir/file_logs.h"
#include "settings/application_settings.h"
#include "settings/language.h"
#include "ui/language_adapter.h"
#include "ui/shell_open.h"

namespace veltrane::ui {
namespace fs = std::filesystem;

// Tells the panel which file is converting (on the service's worker, so through the queue).
class THotFolderPanel::ReportingConverter : public hotdir::HotFileConverter {
 public:
  // Owns the inner converter; panel_ serves only as the target and context of the queued calls.
  ReportingConverter(THotFolderPanel* panel, std::unique_ptr<hotdir::HotFileConverter> inner)
      : panel_(panel), inner_(std::move(inner)) {}
  bool ConvertFile(const fs::path& document, const fs::path& output, const std::atomic<bool>& cancel,
                   std::string* reason) override {
    const QString name = QString::fromStdString(document.filename().string());
    // Queued with the panel as context, so the signals are emitted on the panel's thread and not
    // on the worker that calls ConvertFile; the name is captured by value because the call runs
    // later.
    QMetaObject::invokeMethod(panel_, [p = panel_, name] {
      emit p->StatusText(1, LangText(150) + name);
      emit p->MainProgress(50, 100);
    }, Qt::QueuedConnection);
    // The inner result and reason pass through unchanged, and the reset below is posted after
    // every return of the inner call, success or failure.
    const bool ok = inner_->ConvertFile(document, output, cancel, reason);
    QMetaObject::invokeMethod(panel_, [p = panel_] {
      emit p->StatusText(1, QString());
      emit p->MainProgress(0, 100);
    }, Qt::QueuedConnection);
    return ok;
  }
  // Warm-up and finish go straight to the inner converter, with no status report.
  void WarmUp() override { inner_->WarmUp(); }
  void Finish() override { inner_->Finish(); }

 private:
  THotFolderPanel* panel_;
  std::unique_ptr<hotdir::HotFileConverter> inner_;
};

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// `inner` is `outer` or lies below it.
bool SameOrInside(const QString& inner, const QString& outer) {
  // An empty path is never treated as nested, so an unset output folder does not block choosing an
  // input folder.
  if (inner.isEmpty() || outer.isEmpty()) return false;
  const QString a = QDir::cleanPath(QFileInfo(inner).absoluteFilePath());
  const QString b = QDir::cleanPath(QFileInfo(outer).absoluteFilePath());
  // The slash keeps a sibling with a longer name from matching: with outer /jobs/in, /jobs/inbox
  // fails the test against /jobs/in/ while /jobs/in/done passes; a root such as / already ends in
  // a slash and is not doubled.
  return a == b || a.startsWith(b.endsWith('/') ? b : b + '/');
}

}  // namespace

THotFolderPanel::THotFolderPanel(QWidget* parent, TWindowServices& services) : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("pnlHotDir"));
  auto* grid = new QGridLayout(this);
  // Builds one label, edit, browse and open row in grid row r, writing the created widgets into
  // the member pointers through the reference parameters; the label becomes the edit's buddy, so
  // its & shortcut focuses the edit.
  const auto row = [&](int r, const char* label_name, const char* label, QLineEdit*& edit, const char* edit_name,
                       QPushButton*& browse, const char* browse_name, const char* browse_caption, QPushButton*& open,
                       const char* open_name, const char* open_caption) {
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setObjectName(QString::fromLatin1(label_name));
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(edit_name));
    l->setBuddy(edit);
    browse = Button(this, browse_name, browse_caption);
    open = Button(this, open_name, open_caption);
    grid->addWidget(l, r, 0);
    grid->addWidget(edit, r, 1);
    grid->addWidget(browse, r, 2);
    grid->addWidget(open, r, 3);
  };
  row(0, "lblInDir", "&Input Directory:", edtInDir, "edtInDir", btnBrowseIn, "btnBrowseIn", "&Browse..", btnOpenIn,
      "btnOpenIn", "O&pen Dir");
  row(1, "lblOutDir", "&Out Directory:", edtOutDir, "edtOutDir", btnBrowseOut, "btnBrowseOut", "Bro&wse..", btnOpenOut,
      "btnOpenOut", "Ope&n Dir");
  row(2, "lblLogDir", "&Log File Path:", edtLogDir, "edtLogDir", btnBrowseLog, "btnBrowseLog", "Brow&se..", btnOpenLog,
      "btnOpenLog", "Open Lo&gDir");
  cbIncludeSub = new QCheckBox(QStringLiteral("Include S&ub-Directory"), this);
  cbIncludeSub->setObjectName(QStringLiteral("cbIncludeSub"));
  cbDeleteSource = new QCheckBox(QStringLiteral("Delete source after converting"), this);
  cbDeleteSource->setObjectName(QStringLiteral("cbDeleteSource"));
  btnBrowseLog->setProperty("Title", QStringLiteral("log path"));  // its folder browser's title
  grid->addWidget(cbIncludeSub, 3, 1);
  grid->addWidget(cbDeleteSource, 4, 1);

  btnStart = new QToolButton(this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnStart->setText(QStringLiteral("Start"));
  btnStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btnStart->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnStart->setToolTip(QStringLiteral("Start hot directory service"));
  btnStop = new QToolButton(this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setText(QStringLiteral("Stop"));
  btnStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  btnStop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnStop->setToolTip(QStringLiteral("Stop hot directory service"));
  auto* controls = new QHBoxLayout;
  controls->addWidget(btnStart);
  controls->addWidget(btnStop);
  controls->addStretch(1);
  grid->addLayout(controls, 5, 1);
  // Rows 0 to 4 hold the folders and options and row 5 the start and stop pair; row 6 takes the
  // spare height and row 7 is the bottom bar across all four columns, while column 1, the edits,
  // takes the spare width.
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);

  btnReturn = Button(this, "btnReturn", "&Return to Batch Mode");
  btnSettings = Button(this, "btnHotSettings", "&Settings");
  btnMinimize = Button(this, "btnMinimize", "Minimize Window");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnReturn);
  bottom->addWidget(btnSettings);
  bottom->addStretch(1);
  bottom->addWidget(btnMinimize);
  grid->addLayout(bottom, 7, 0, 1, 4);

  // The default folder browser; every Browse method goes through choose_folder and treats an empty
  // result as Cancel.
  choose_folder = [this](const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };
  connect(btnBrowseIn, &QPushButton::clicked, this, &THotFolderPanel::BrowseInput);
  connect(btnBrowseOut, &QPushButton::clicked, this, &THotFolderPanel::BrowseOutput);
  connect(btnBrowseLog, &QPushButton::clicked, this, &THotFolderPanel::BrowseLog);
  connect(btnOpenIn, &QPushButton::clicked, this, [this] { OpenWithDesktop(edtInDir->text()); });
  connect(btnOpenOut, &QPushButton::clicked, this, [this] { OpenWithDesktop(edtOutDir->text()); });
  connect(btnOpenLog, &QPushButton::clicked, this, [this] {
    // Today's log when there is one, else its folder.
    const QString log = QDir(edtLogDir->text())
                            .filePath(QString::fromStdString(
                                hotdir::TFileLogs::FileNameFor(std::chrono::system_clock::now())));
    // The dated log name comes from the current time; while that file does not exist yet, the log
    // folder opens instead.
    OpenWithDesktop(QFileInfo(log).isFile() ? log : edtLogDir->text());
  });
  // released, unlike toggled, is not emitted by setChecked, so LoadFromSettings does not write the
  // settings straight back; the edits are saved only by StartService.
  connect(cbIncludeSub, &QCheckBox::released, this, &THotFolderPanel::SaveToSettings);
  connect(cbDeleteSource, &QCheckBox::released, this, &THotFolderPanel::SaveToSettings);
  connect(btnStart, &QToolButton::clicked, this, &THotFolderPanel::StartService);
  // The Stop button waits for the file in progress instead of cancelling it.
  connect(btnStop, &QToolButton::clicked, this, [this] { StopService(false); });
  connect(btnReturn, &QPushButton::clicked, this, &THotFolderPanel::ReturnRequested);
  connect(btnSettings, &QPushButton::clicked, this, [this] { emit OptionsRequested(-1); });
  connect(btnMinimize, &QPushButton::clicked, this, &THotFolderPanel::MinimizeRequested);
  // The panel starts idle, showing the stored folders, with Start and the edits enabled and Stop
  // and Minimize disabled.
  LoadFromSettings();
  SetRunningState(false);
}

THotFolderPanel::~THotFolderPanel() {
  // Joined first because the stopper thread calls service_->Stop; service_ is then reset before
  // converter_, which the service holds by reference.
  if (stopper_.joinable()) stopper_.join();
  service_.reset();  // stops and waits for the file in progress
}

void THotFolderPanel::LoadFromSettings() {
  const settings::ApplicationSettings* s = settings::CurrentSettings();
  // Without current settings the controls keep whatever they show.
  if (!s) return;
  edtInDir->setText(QString::fromStdString(s->security.hdIndir));
  edtOutDir->setText(QString::fromStdString(s->security.hdoutDir));
  edtLogDir->setText(QString::fromStdString(s->security.hdlogfile));
  cbIncludeSub->setChecked(s->security.hdincludesub);
  cbDeleteSource->setChecked(s->security.hDeleteSourceAfter);
}

void THotFolderPanel::SaveToSettings() {
  settings::ApplicationSettings* s = settings::CurrentSettings();
  if (!s) return;
  // An empty edit leaves the stored folder as it was; the two boxes are always written, then the
  // security section is persisted.
  if (!edtInDir->text().isEmpty()) s->security.hdIndir = edtInDir->text().toStdString();
  if (!edtOutDir->text().isEmpty()) s->security.hdoutDir = edtOutDir->text().toStdString();
  if (!edtLogDir->text().isEmpty()) s->security.hdlogfile = edtLogDir->text().toStdString();
  s->security.hdincludesub = cbIncludeSub->isChecked();
  s->security.hDeleteSourceAfter = cbDeleteSource->isChecked();
  s->security.SaveToRegistry();
}

// The warning box is modal, so the focus moves only after it is dismissed.
void THotFolderPanel::Warn(const QString& text, QLineEdit* focus) {
  QMessageBox::warning(this, LangText(101), text);
  if (focus) focus->setFocus();
}

void THotFolderPanel::BrowseInput() {
  const QString chosen = choose_folder(LangText(36), edtInDir->text());
  // Empty means the browser was cancelled. A new input is refused when the current output equals
  // it or lies inside it: with output /jobs/in/done, choosing /jobs/in warns and the input edit
  // keeps its text.
  if (chosen.isEmpty()) return;
  // The output folder may be neither the input folder nor inside it.
  if (SameOrInside(edtOutDir->text(), chosen))
    Warn(FromLanguage(settings::FormatMessage(settings::LangString(38), {chosen.toStdString()})), nullptr);
  else edtInDir->setText(chosen);
}

void THotFolderPanel::BrowseOutput() {
  const QString chosen = choose_folder(LangText(37), edtOutDir->text());
  if (chosen.isEmpty()) return;
  // The mirror check: a new output may not equal or lie inside the current input folder, and the
  // same message names the chosen folder.
  if (SameOrInside(chosen, edtInDir->text()))
    Warn(FromLanguage(settings::FormatMessage(settings::LangString(38), {chosen.toStdString()})), nullptr);
  else edtOutDir->setText(chosen);
}

void THotFolderPanel::BrowseLog() {
  // The browser's title is the Title property set in the constructor.
  const QString chosen = choose_folder(btnBrowseLog->property("Title").toString(), edtLogDir->text());
  if (!chosen.isEmpty()) edtLogDir->setText(chosen);
}

// False before the first start, while service_ does not exist yet.
bool THotFolderPanel::Running() const { return service_ && service_->Running(); }

bool THotFolderPanel::StartService() {
  // A start is refused while the stopper thread still exists, so it cannot overlap a stop that is
  // still waiting.
  if (Running() || Stopping()) return false;
  // Each edit with the message shown when it fails, checked in this order, so the warning and
  // focus go to the first failure; whitespace-only text counts as empty, otherwise the text must
  // name an existing directory.
  const std::pair<QLineEdit*, int> folders[] = {{edtInDir, 36}, {edtOutDir, 37}, {edtLogDir, 83}};
  for (const auto& [edit, message] : folders) {
    if (edit->text().trimmed().isEmpty() || !QFileInfo(edit->text()).isDir()) {
      Warn(LangText(message), edit);
      return false;
    }
  }
  // Saved before starting, so folders that pass the check are stored even if Start then throws.
  SaveToSettings();
  // Created once and reused for later starts; converter_ must outlive service_, and members are
  // destroyed in reverse order of declaration, with service_ declared after converter_.
  if (!service_) {
    converter_ = std::make_unique<ReportingConverter>(this, services_.CreateHotFileConverter());
    service_ = std::make_unique<hotdir::HotFolderService>(*converter_);
  }
  hotdir::HotFolderOptions options;
  options.input = edtInDir->text().toStdString();
  options.output = edtOutDir->text().toStdString();
  options.log = edtLogDir->text().toStdString();
  options.subfolders = cbIncludeSub->isChecked();
  options.delete_source = cbDeleteSource->isChecked();
  // A failing Start leaves the controls unlocked and puts the focus on the output edit.
  try {
    service_->Start(options);
  } catch (const std::exception& e) {
    Warn(QString::fromStdString(e.what()), edtOutDir);
    return false;
  }
  // The controls are locked only after Start returned without throwing.
  SetRunningState(true);
  emit StatusText(0, LangText(152));
  return true;
}

void THotFolderPanel::StopService(bool cancel_current, std::function<void()> done) {
  // With nothing to stop, done still runs at once, except while a stop is already under way, when
  // this second done is not run.
  if (!Running() || Stopping()) {
    if (done && !Stopping()) done();
    return;
  }
  // Disabled at once so a second click cannot begin another stop; SetRunningState changes it again
  // only when the stop completes.
  btnStop->setEnabled(false);
  // Stop waits for the file in progress: off the GUI thread.
  stopper_ = std::thread([this, cancel_current, done = std::move(done)] {
    try {
      // Runs on the helper thread and may block until the file in progress ends, unless
      // cancel_current is set.
      service_->Stop(cancel_current);
    } catch (const std::exception& e) {
      // A failure is reported on the GUI thread, and the panel is still marked stopped below.
      QMetaObject::invokeMethod(this, [this, m = QString::fromStdString(e.what())] { Warn(m, nullptr); },
                                Qt::QueuedConnection);
    }
    // Posted after any warning, so it runs after it. The join on the GUI thread makes Stopping()
    // false again; only after it does StartService accept a new start.
    QMetaObject::invokeMethod(this, [this, done] {
      stopper_.join();
      SetRunningState(false);
      emit StatusText(0, LangText(151));
      emit StatusText(1, QString());
      if (done) done();
    }, Qt::QueuedConnection);
  });
}

void THotFolderPanel::SetRunningState(bool running) {
  // Settings and the three Open buttons are in neither list and stay enabled in both states.
  btnStop->setEnabled(running);
  btnMinimize->setEnabled(running);
  for (QWidget* w : std::initializer_list<QWidget*>{btnStart, edtInDir, edtOutDir, edtLogDir, cbIncludeSub, cbDeleteSource,
                                                    btnBrowseIn, btnBrowseOut, btnBrowseLog, btnReturn})
    w->setEnabled(!running);
}

}  // namespace veltrane::ui
