/*
 * Supplies the icons the UI shows: job-list pictures chosen by icon index, the yes/no marks, and
 * the program's own icon. Job and mark icons come from the desktop theme by name and fall back to
 * a standard pixmap of the current Qt style. The program icon is painted once into a 64x64 pixmap
 * and cached for later calls.
 */
#include "ui/app_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "app/job.h"

namespace veltrane::ui {

namespace {

// QIcon::fromTheme returns the fallback when the theme has no icon of that name. The fallback is
// built on every call, and QApplication::style() needs an existing QApplication.
QIcon Themed(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

}  // namespace

QIcon JobIcon(int index) {
  switch (index) {
    case app::kIconTemplate: return Themed("x-office-document-template", QStyle::SP_FileDialogDetailedView);
    case app::kIconWrite: return Themed("text-richtext", QStyle::SP_FileDialogContentsView);
    case app::kIconConverted: return Themed("emblem-default", QStyle::SP_DialogApplyButton);
    case app::kIconFailed: return Themed("dialog-error", QStyle::SP_MessageBoxCritical);
    case app::kIconText: return Themed("text-x-generic", QStyle::SP_FileDialogInfoView);
    case app::kIconConverting: return Themed("view-refresh", QStyle::SP_BrowserReload);
    // Any index not listed above, including negative ones, gets the generic document icon.
    default: return Themed("x-office-document", QStyle::SP_FileIcon);
  }
}

QIcon ProgramIcon() {
  // A function-local static is initialised on the first call only, so the painting runs once and
  // later calls return the same icon; that first call needs a running QApplication for the
  // QPixmap.
  static const QIcon icon = [] {
    // A red sheet with a folded corner: the PDF the program makes.
    QPixmap pm(64, 64);
    // A new QPixmap's contents are undefined, so it is cleared first; otherwise the area outside
    // the sheet polygon would show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF sheet({{10, 4}, {42, 4}, {56, 18}, {56, 60}, {10, 60}});
    p.setPen(QPen(QColor(120, 20, 20), 2));
    p.setBrush(QColor(200, 40, 40));
    p.drawPolygon(sheet);
    p.setBrush(QColor(240, 150, 150));
    // The folded corner is the triangle cut off the sheet's top right, between (42,4) and (56,18),
    // drawn lighter over the sheet.
    p.drawPolygon(QPolygonF({{42, 4}, {42, 18}, {56, 18}}));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    // The text box runs from x 10 to x 56, the sheet's full width, so the centred text sits in the
    // middle of the sheet.
    p.drawText(QRect(10, 26, 46, 24), Qt::AlignCenter, QStringLiteral("PDF"));
    return QIcon(pm);
  }();
  return icon;
}

QIcon MarkIcon(bool yes) {
  return yes ? Themed("emblem-default", QStyle::SP_DialogYesButton) : Themed("process-stop", QStyle::SP_DialogNoButton);
}

}  // namespace veltrane::ui
