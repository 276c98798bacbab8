/*
 * Lets the settings layer's ApplyLanguage write a file section onto a Qt window. WidgetWindow
 * stands for the window: property lines for the window itself go to an ObjectComponent wrapping
 * it, other components are looked up by object name, and font and layout direction are set on the
 * window. ObjectComponent maps each property to a Qt setter by the object's type; only caption,
 * hint, items, columns and string-typed dynamic properties are reachable. A LanguageApplyError
 * thrown while applying ends in a warning box.
 */
#include "ui/language_widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "settings/language.h"
#include "settings/language_window.h"
#include "settings/text_compare.h"

namespace veltrane::ui {
namespace {

QString FromLanguage(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

class ObjectComponent : public settings::LanguageComponent {
 public:
  explicit ObjectComponent(QObject* object) : object_(object) {}

  // Tells the apply step how to read a value. Names are folded first, so "Caption" and "caption"
  // match. Items and columns are offered only to types that can take them, and anything else
  // reports None.
  settings::LanguagePropertyKind KindOf(const std::string& property) const override {
    using K = settings::LanguagePropertyKind;
    const std::string p = settings::FoldCase(property);
    if (p == "caption" || p == "hint") return K::String;
    if (p == "items" && qobject_cast<QComboBox*>(object_)) return K::StringList;
    if (p == "columns" && qobject_cast<QAbstractItemView*>(object_)) return K::ListColumns;
    if (!DynamicName(property).isEmpty()) return K::String;
    return K::None;
  }
  void SetInteger(const std::string&, int) override {}
  void SetString(const std::string& property, const std::string& value) override {
    const QString text = FromLanguage(value);
    // The tool tip goes to whichever of widget, action or tray icon the object is; these classes
    // do not derive from one another, so at most one cast succeeds.
    if (settings::FoldCase(property) == "hint") {
      if (auto* w = qobject_cast<QWidget*>(object_)) w->setToolTip(text);
      if (auto* a = qobject_cast<QAction*>(object_)) a->setToolTip(text);
      if (auto* t = qobject_cast<QSystemTrayIcon*>(object_)) t->setToolTip(text);
      return;
    }
    if (settings::FoldCase(property) == "caption") return SetCaption(text);
    const QByteArray name = DynamicName(property);
    if (!name.isEmpty()) object_->setProperty(name.constData(), text);
  }
  // Lines pair with entries by position up to the shorter count: 3 lines for a 5-entry list rename
  // entries 0 to 2 and leave 3 and 4 as they are, and surplus lines are dropped.
  void SetLines(const std::string&, const std::vector<std::string>& lines) override {
    auto* combo = qobject_cast<QComboBox*>(object_);
    if (!combo) return;
    // Only the captions change: the entries keep their places, so the choice stays.
    for (int i = 0; i < combo->count() && i < static_cast<int>(lines.size()); ++i)
      combo->setItemText(i, FromLanguage(lines[static_cast<size_t>(i)]));
  }
  // A tree widget keeps its column captions in its header item; any other item view hands them to
  // its model, and the model's setHeaderData answer is returned. An index past the last column
  // returns false.
  bool SetItemText(const std::string&, size_t index, const std::string& text) override {
    if (auto* tree = qobject_cast<QTreeWidget*>(object_)) {
      if (index >= static_cast<size_t>(tree->columnCount())) return false;
      tree->headerItem()->setText(static_cast<int>(index), FromLanguage(text));
      return true;
    }
    // A view over a model of its own (the job list): the model keeps the captions.
    auto* view = qobject_cast<QAbstractItemView*>(object_);
    if (!view || !view->model() || index >= static_cast<size_t>(view->model()->columnCount())) return false;
    return view->model()->setHeaderData(static_cast<int>(index), Qt::Horizontal, FromLanguage(text));
  }

 private:
  // A text the component publishes beyond its caption and hint (a message it shows, a mark's
  // hint): a dynamic string property set in code; matched without regard to case. Only these,
  // so that a language file can never reach a widget's other properties.
  QByteArray DynamicName(const std::string& property) const {
    // Names are compared folded, and a property qualifies only if its current value is a QString,
    // so a dynamic property holding another type stays out of reach.
    const std::string folded = settings::FoldCase(property);
    for (const QByteArray& name : object_->dynamicPropertyNames())
      if (settings::FoldCase(name.toStdString()) == folded && object_->property(name.constData()).typeId() == QMetaType::QString)
        return name;
    return {};
  }

  // Tries button, label, group box and action in that order. An action also gets the caption as
  // its tool tip, so a Hint line that comes later in the section replaces it, while an earlier one
  // is overwritten.
  void SetCaption(const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(object_)) return b->setText(text);
    if (auto* l = qobject_cast<QLabel*>(object_)) return l->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(object_)) return g->setTitle(text);
    if (auto* a = qobject_cast<QAction*>(object_)) {
      a->setText(text);
      return a->setToolTip(text);
    }
    auto* w = qobject_cast<QWidget*>(object_);
    if (!w) return;
    // A page of a tab control: its caption is the tab's title.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      // Only the nearest tab-widget ancestor is asked. If the widget is one of its pages, the tab
      // title is set; if not, the search stops, and the widget gets a title only if it is a
      // window.
      if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
        const int index = tabs->indexOf(w);
        if (index >= 0) return tabs->setTabText(index, text);
        break;
      }
    }
    if (w->isWindow()) w->setWindowTitle(text);
  }

  QObject* object_;
};

class WidgetWindow : public settings::LanguageWindow {
 public:
  WidgetWindow(QWidget& window, std::string name) : window_(window), name_(std::move(name)), self_(&window) {}

  settings::LanguagePropertyKind KindOf(const std::string& p) const override { return self_.KindOf(p); }
  void SetInteger(const std::string& p, int v) override { self_.SetInteger(p, v); }
  void SetString(const std::string& p, const std::string& v) override { self_.SetString(p, v); }
  void SetLines(const std::string& p, const std::vector<std::string>& l) override { self_.SetLines(p, l); }
  bool SetItemText(const std::string& p, size_t i, const std::string& t) override { return self_.SetItemText(p, i, t); }

  std::string WindowName() const override { return name_; }
  // Searches every descendant by object name and caches the wrapper. A miss leaves an empty slot
  // in the map, so the next lookup of that name searches again. The cache lasts only as long as
  // the adapter.
  settings::LanguageComponent* FindComponent(const std::string& name) override {
    auto& slot = components_[name];
    if (!slot) {
      QObject* found = window_.findChild<QObject*>(QString::fromStdString(name));
      if (!found) return nullptr;
      slot = std::make_unique<ObjectComponent>(found);
    }
    return slot.get();
  }
  void SetBiDiMode(int mode) override {
    // Mode 0 is left-to-right and any other value right-to-left; the application-wide direction
    // changes, not only this window's.
    const Qt::LayoutDirection d = mode == 0 ? Qt::LeftToRight : Qt::RightToLeft;
    QApplication::setLayoutDirection(d);
    window_.setLayoutDirection(d);
  }
  void SetFontSize(int size) override {
    QFont f = window_.font();
    f.setPointSize(size);
    window_.setFont(f);
  }
  bool IsScreenFont(const std::string& name) const override {
    return QFontDatabase::hasFamily(QString::fromStdString(name));
  }
  void SetFontName(const std::string& name) override {
    QFont f = window_.font();
    f.setFamily(QString::fromStdString(name));
    window_.setFont(f);
  }
  // Qt fonts cover every script; the character set has nothing to choose.
  void SetFontCharset(int) override {}
  void SetCharsetOfOwnedComponents(int) override {}

 private:
  QWidget& window_;
  std::string name_;
  ObjectComponent self_;
  std::map<std::string, std::unique_ptr<ObjectComponent>> components_;
};

}  // namespace

// The adapter lives for this call only, so its cached components never outlive it. Only
// LanguageApplyError is caught and shown under the language file's name; other exceptions pass on.
void ApplyLanguageSection(QWidget& window, const std::string& section) {
  WidgetWindow adapter(window, section);
  try {
    settings::ApplyLanguage(adapter, settings::LanguageIni());
  } catch (const settings::LanguageApplyError& e) {
    QMessageBox::warning(&window, QString::fromStdString(settings::LanguageFilePath().filename().string()),
                         QString::fromStdString(e.what()));
  }
}

}  // namespace veltrane::ui
