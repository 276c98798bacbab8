#pragma once
// Small pieces the option pages share: named controls (the language file finds them by name),
// key filters and the red error mark.

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class QLabel;
class QWidget;

namespace veltrane::ui {

QString Qs(const std::string& text);
std::string Std(const QString& text);

// A control with its object name (the language file's component name) and caption.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
QComboBox* NamedList(const char* name, const QStringList& items, QWidget* parent);
QLabel* NamedLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent);

// Drops every key whose text holds a character outside `accepted`; control keys (backspace,
// Enter, arrows) pass. Beeps when it drops one, when asked to.
class KeyFilter : public QObject {
 public:
  KeyFilter(QString accepted, bool beep, QObject* parent) : QObject(parent), accepted_(std::move(accepted)), beep_(beep) {}
  // Installs a filter on the edit (a line edit, or the line edit inside a spin box or list).
  static void Install(QWidget* edit, const QString& accepted, bool beep);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString accepted_;
  bool beep_;
};

// The edit turns red with the hint "ERROR", or gets its normal colour and no hint back.
void SetErrorMark(QLineEdit* edit, bool error);
bool HasErrorMark(const QLineEdit* edit);

}  // namespace veltrane::ui
