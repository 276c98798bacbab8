/*
 * Stamps the information entries of a new document: Producer and Creator get the same fixed text,
 * and CreationDate and ModDate share one timestamp read once, so the two always match exactly.
 */
#include "pdf/content/engine_defaults.h"

#include "pdf/content/pdf_date.h"
#include "pdf/core/document.h"

namespace veltrane::pdf {

std::string DefaultProducerText() { return "KO-RA (https://veltrane.example)"; }

void SetDefaultInformation(TPDFDocument& document) {
  const std::string now = PDFDateNow();
  document.SetInfoEntry("Producer", DefaultProducerText());
  document.SetInfoEntry("Creator", DefaultProducerText());
  document.SetInfoEntry("CreationDate", now);
  document.SetInfoEntry("ModDate", now);
}

}  // namespace veltrane::pdf
