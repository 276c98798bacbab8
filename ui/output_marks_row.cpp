/*
 * Builds the output-settings row and reads the yes or no states it shows. ReadOutputMarks takes
 * three flags from the current application settings, when loaded, and three from the security,
 * properties and page-number groups loaded from the registry. The constructor adds seven groups in
 * a fixed order, and Refresh assigns its flags by position, so the AddGroup order and the values
 * array must stay matched. Clicks on any part of a group pass through one shared filter that emits
 * OpenOptions with that group's page.
 */
#include "ui/output_marks_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

#include "postprocess/page_number.h"
#include "postprocess/properties.h"
#include "postprocess/security.h"
#include "settings/application_settings.h"
#include "ui/app_icons.h"
#include "ui/option_dialog.h"

namespace veltrane::ui {

OutputMarks ReadOutputMarks() {
  OutputMarks m;
  // Without loaded settings these three flags stay false; the other three are read either way.
  if (const settings::ApplicationSettings* s = settings::CurrentSettings()) {
    m.page_setting = s->security.hifPagerange;
    m.bookmark = s->security.hBookmarkEanbled;
    m.watermark = s->merge.ifWatermark;
  }
  postprocess::TPDFSecurity security;
  security.LoadFromRegistry();
  m.security = security.SecurityOn;
  postprocess::TPDFProperties properties;
  properties.LoadFromRegistry();
  // Properties count as set when any one of the four texts is non-empty.
  m.properties = !properties.Title.empty() || !properties.Subject.empty() || !properties.Author.empty() ||
                 !properties.Keywords.empty();
  postprocess::TPageNumber numbers;
  numbers.LoadFromRegistry();
  m.page_number = numbers.Enabled;
  return m;
}

namespace {

// Any click on a part of a group opens its page.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
  // Only a left-button release is consumed and acts; presses, other buttons and all other events
  // reach the label as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      action_();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

TOutputMarksRow::TOutputMarksRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlOutputSettings"));
  // The marks' hints, published for the language file.
  setProperty("HintYes", QStringLiteral("yes"));
  // Refresh reads these properties back as tooltips, so a language file that changes them changes
  // the hints.
  setProperty("HintNo", QStringLiteral("no"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Output Settings"), this);
  title->setObjectName(QStringLiteral("lblOutputSettings"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  AddGroup("PageSetting", "Page Setting", TfrmOption::kPageSettingPage, "document-page-setup", true);
  AddGroup("Bookmark", "Bookmark", TfrmOption::kBookmarkPage, "bookmark-new", true);
  AddGroup("Security", "Add Security", TfrmOption::kSecurityPage, "security-high", true);
  AddGroup("Watermark", "Add Watermark", TfrmOption::kWatermarkPage, "insert-image", true);
  AddGroup("Properties", "Properties", TfrmOption::kPropertiesPage, "document-properties", true);
  // The viewer group has no mark; its slot in Refresh's values array is always false.
  AddGroup("Viewer", "Viewer", TfrmOption::kViewerPage, "zoom-fit-best", false);
  AddGroup("PageNumber", "Add Page Number", TfrmOption::kPageNumberPage, "format-list-ordered", true);
  layout->addStretch(1);
}

void TOutputMarksRow::AddGroup(const char* name, const char* caption, int tab, const char* theme_icon, bool with_mark) {
  const int icon_size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  Group g{};
  g.picture = new QLabel(this);
  g.picture->setObjectName(QStringLiteral("img%1").arg(QLatin1String(name)));
  // Falls back to a standard style icon when the theme has no icon of that name.
  g.picture->setPixmap(QIcon::fromTheme(QLatin1String(theme_icon), style()->standardIcon(QStyle::SP_FileDialogDetailedView))
                           .pixmap(icon_size, icon_size));
  g.link = new QLabel(QString::fromLatin1(caption), this);
  g.link->setObjectName(QStringLiteral("lbl%1").arg(QLatin1String(name)));
  QPalette pal = g.link->palette();
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
  g.link->setPalette(pal);
  QFont underline = g.link->font();
  underline.setUnderline(true);
  g.link->setFont(underline);
  g.link->setCursor(Qt::PointingHandCursor);
  g.picture->setCursor(Qt::PointingHandCursor);
  // One filter per group, owned by the row, serves the picture, the link and the mark, so every
  // part opens the same page.
  auto* filter = new ClickFilter(this, [this, tab] { emit OpenOptions(tab); });
  g.picture->installEventFilter(filter);
  g.link->installEventFilter(filter);
  // This is the QHBoxLayout set in the constructor, so AddGroup must run only after it exists.
  auto* row = static_cast<QHBoxLayout*>(layout());
  row->addSpacing(6);
  row->addWidget(g.picture);
  row->addWidget(g.link);
  if (with_mark) {
    g.mark = new QLabel(this);
    g.mark->setObjectName(QStringLiteral("mark%1").arg(QLatin1String(name)));
    g.mark->setPixmap(MarkIcon(false).pixmap(icon_size, icon_size));  // the layout counts it from the start
    g.mark->setCursor(Qt::PointingHandCursor);
    g.mark->installEventFilter(filter);
    row->addWidget(g.mark);
  }
  groups_.push_back(g);
}

void TOutputMarksRow::Refresh() {
  const OutputMarks m = ReadOutputMarks();
  // Positions follow the AddGroup order: e.g. index 5 is the viewer group, which gets false and is
  // then skipped for its missing mark.
  const bool values[] = {m.page_setting, m.bookmark, m.security, m.watermark, m.properties, false, m.page_number};
  const int icon_size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    Group& g = groups_[i];
    // Stored even for the markless group, so MarkShown can answer from memory.
    g.yes = values[i];
    if (!g.mark) continue;
    g.mark->setPixmap(MarkIcon(g.yes).pixmap(icon_size, icon_size));
    g.mark->setToolTip(property(g.yes ? "HintYes" : "HintNo").toString());
  }
}

bool TOutputMarksRow::MarkShown(const QString& link_name) const {
  for (const Group& g : groups_)
    if (g.link->objectName() == link_name) return g.mark && g.yes;
  return false;
}

}  // namespace veltrane::ui
