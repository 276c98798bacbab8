/*
 * Edits four text properties of the output in editable combo boxes whose lists are the recent
 * values kept in TAPPSettings. Load fills the lists and then the texts from the record. Store
 * writes the texts into the record and saves it, passes them to the recent values, saves those and
 * refills the lists.
 */
#include "ui/option_properties_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "postprocess/properties.h"
#include "settings/app_settings.h"
#include "ui/option_controls.h"

namespace veltrane::ui {
namespace {

QComboBox* HistoryList(const char* name, QWidget* parent) {
  auto* list = Named(new QComboBox(parent), name);
  list->setEditable(true);
  // With NoInsert, pressing Enter does not add the typed text to the list, so list entries come
  // only from TAPPSettings.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return list;
}

void FillHistory(QComboBox* list, const std::string& lines) {
  // clear() would drop the typed text, so it is kept and put back afterwards. The lines are
  // separated by CRLF, and empty ones, such as the one after a trailing CRLF, are skipped.
  const QString text = list->currentText();
  list->clear();
  for (const QString& line : Qs(lines).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) list->addItem(line);
  list->setEditText(text);
}

}  // namespace

OptionPropertiesPage::OptionPropertiesPage(postprocess::TPDFProperties& record, settings::TAPPSettings& app,
                                           QWidget* parent)
    : QWidget(parent), record_(record), app_(app) {
  title_ = HistoryList("edtTitle", this);
  subject_ = HistoryList("edtSubject", this);
  author_ = HistoryList("edtAuthor", this);
  keywords_ = HistoryList("edtKeyword", this);
  auto* form = new QFormLayout(this);
  form->addRow(NamedLabel("lblTitle", tr("T&itle:"), title_, this), title_);
  form->addRow(NamedLabel("lblSubject", tr("Sub&ject"), subject_, this), subject_);
  form->addRow(NamedLabel("lblAuthor", tr("&Author"), author_, this), author_);
  form->addRow(NamedLabel("lblKeywords", tr("&Keywords"), keywords_, this), keywords_);
}

void OptionPropertiesPage::ReloadLists() {
  FillHistory(title_, app_.PPDFPropertyTitles());
  FillHistory(subject_, app_.PPDFPropertySubjects());
  FillHistory(author_, app_.PPDFPropertyAuthor());
  FillHistory(keywords_, app_.PPDFPropertyKeywords());
}

void OptionPropertiesPage::Load() {
  ReloadLists();
  title_->setEditText(Qs(record_.Title));
  subject_->setEditText(Qs(record_.Subject));
  author_->setEditText(Qs(record_.Author));
  keywords_->setEditText(Qs(record_.Keywords));
}

void OptionPropertiesPage::Store() {
  record_.Title = Std(title_->currentText());
  record_.Subject = Std(subject_->currentText());
  record_.Author = Std(author_->currentText());
  record_.Keywords = Std(keywords_->currentText());
  // The record is saved before the recent values are updated from it, and ReloadLists at the end
  // then shows any new value in the lists.
  record_.SaveToRegistry();
  app_.SetPPDFPropertyTitles(record_.Title);
  app_.SetPPDFPropertySubjects(record_.Subject);
  app_.SetPPDFPropertyAuthor(record_.Author);
  app_.SetPPDFPropertyKeywords(record_.Keywords);
  app_.SaveToRegistry();
  ReloadLists();
}

}  // namespace veltrane::ui
