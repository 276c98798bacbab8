/*
 * Small helpers shared by the option pages. They convert between std::string and QString and build
 * controls that carry object names. KeyFilter swallows typed characters outside an accepted set.
 * The red error mark uses the tooltip text "ERROR" as its state, so HasErrorMark reads it back
 * from the tooltip alone.
 */
#include "ui/option_controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

namespace veltrane::ui {

QString Qs(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.toStdString(); }

QComboBox* NamedList(const char* name, const QStringList& items, QWidget* parent) {
  auto* list = Named(new QComboBox(parent), name);
  list->addItems(items);
  return list;
}

QLabel* NamedLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = Named(new QLabel(caption, parent), name);
  if (buddy) label->setBuddy(buddy);
  return label;
}

void KeyFilter::Install(QWidget* edit, const QString& accepted, bool beep) {
  QWidget* target = edit;
  // Only an editable list has a line edit to filter; a list that is not editable gets the filter
  // on itself.
  if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit()) target = combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit)) target = spin->findChild<QLineEdit*>();
  // The filter is parented to its target, so it is deleted together with it.
  target->installEventFilter(new KeyFilter(accepted, beep, target));
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Keys without text, and control characters (backspace, Enter, Esc), are not typing.
  if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
  for (QChar c : text)
    if (!accepted_.contains(c)) {
      if (beep_) QApplication::beep();
      // One rejected character consumes the whole key press: with "0123456789" accepted, "5"
      // passes and "a" is dropped.
      return true;
    }
  return false;
}

void SetErrorMark(QLineEdit* edit, bool error) {
  QPalette palette = edit->palette();
  if (error) {
    palette.setColor(QPalette::Base, Qt::red);
  } else {
    // The colour is restored from the application palette for this kind of widget, not from the
    // colour the edit had before it was marked.
    palette.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Base));
  }
  edit->setPalette(palette);
  edit->setToolTip(error ? QStringLiteral("ERROR") : QString());
}

// Only the tooltip is compared, so an edit whose tooltip is "ERROR" for any other reason also
// counts as marked.
bool HasErrorMark(const QLineEdit* edit) { return edit->toolTip() == QStringLiteral("ERROR"); }

}  // namespace veltrane::ui
