/*
 * Reads and writes the six information entries of the engine's document, keeps four of them in the
 * current user's registry, and performs the properties step. ApplyDocumentProperties reads the
 * current entries into a fresh object. It replaces title, subject, author and keywords with the
 * options' values, sets fixed creator and producer texts, and writes all six back.
 */
#include "postprocess/properties.h"

#include "pdf/content/engine.h"
#include "platform/registry.h"
#include "veltrane_version.h"

namespace veltrane::postprocess {

bool TPDFProperties::ReadInformation(pdf::TPDFEngine& engine) {
  // The engine numbers the entries 1 to 6 as Author, Title, Subject, Keywords, Creator, Producer;
  // WriteInformation uses the same numbers.
  Author = engine.GetInformationUtf8(1);
  Title = engine.GetInformationUtf8(2);
  Subject = engine.GetInformationUtf8(3);
  Keywords = engine.GetInformationUtf8(4);
  Creator = engine.GetInformationUtf8(5);
  Producer = engine.GetInformationUtf8(6);
  // Always true; the engine's results are not checked.
  return true;
}

bool TPDFProperties::WriteInformation(pdf::TPDFEngine& engine) const {
  // Written in this listed order, with the producer (6) before the creator (5); every value is
  // written even when empty.
  const std::pair<int, const std::string*> order[] = {{1, &Author},  {2, &Title},
                                                      {3, &Subject}, {4, &Keywords},
                                                      {6, &Producer}, {5, &Creator}};
  for (const auto& [index, value] : order) {
    engine.SetInformationUtf8(index, *value);  // an empty value clears the entry
  }
  return true;
}

bool TPDFProperties::LoadFromRegistry() {
  platform::Registry reg(platform::Hive::CurrentUser);
  // A missing key returns false and leaves the members unchanged; a missing value becomes an empty
  // string.
  if (!reg.OpenKeyReadOnly(kPropertiesKey)) return false;
  Title = reg.ReadString("Title").value_or("");
  Subject = reg.ReadString("Subject").value_or("");
  Author = reg.ReadString("Author").value_or("");
  Keywords = reg.ReadString("Keywords").value_or("");
  return true;
}

bool TPDFProperties::SaveToRegistry() const {
  platform::Registry reg(platform::Hive::CurrentUser);
  if (!reg.OpenKey(kPropertiesKey, true)) return false;
  // && stops at the first failed write, so the later values are not written.
  return reg.WriteString("Title", Title) && reg.WriteString("Subject", Subject) &&
         reg.WriteString("Author", Author) && reg.WriteString("Keywords", Keywords);
}

std::string ProducerText() {
  return std::string("Veltrane ") + VELTRANE_VERSION + " ((" + kMakerWebAddress + ")";
}

void ApplyDocumentProperties(pdf::TPDFEngine& engine, const TPDFProperties& fromOptions) {
  TPDFProperties props;
  props.ReadInformation(engine);
  props.Subject = fromOptions.Subject;
  props.Keywords = fromOptions.Keywords;
  props.Title = fromOptions.Title;
  props.Author = fromOptions.Author;
  props.Creator = "Veltrane";
  props.Producer = ProducerText();
  props.WriteInformation(engine);
}

}  // namespace veltrane::postprocess
