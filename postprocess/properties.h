#pragma once
// The six document-information texts of an output PDF, as UTF-8:
//   TPDFProperties p;  p.ReadInformation(engine);  p.Title = "Report";  p.WriteInformation(engine);
// Written values are stored as UTF-16 PDF text strings, so every character survives.
// The options dialog keeps one instance as the editable store of title, subject, author and
// keywords, persisted in the registry group kPropertiesKey.

#include <string>

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::postprocess {

inline constexpr const char* kPropertiesKey = "Software\\tarnwick3d\\Quillet\\Properties";
// Our own address, shown in the producer text of every document we write.
inline constexpr const char* kMakerWebAddress = "https://veltrane.example";

class TPDFProperties {
 public:
  std::string Author, Title, Subject, Keywords, Creator, Producer;

  bool ReadInformation(pdf::TPDFEngine& engine);
  bool WriteInformation(pdf::TPDFEngine& engine) const;

  // Title, Subject, Author and Keywords from and to the registry group (current user).
  bool LoadFromRegistry();
  bool SaveToRegistry() const;
};

// "Veltrane 0.1.0 ((https://veltrane.example)": the doubled parenthesis is how the producer
// text has always read, and documents in the field carry it.
std::string ProducerText();

// The properties step of post-processing: the dialog's four texts (empty ones clear the entry),
// our creator and producer.
void ApplyDocumentProperties(pdf::TPDFEngine& engine, const TPDFProperties& fromOptions);

}  // namespace veltrane::postprocess
