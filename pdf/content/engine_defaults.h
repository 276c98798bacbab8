#pragma once
// What every document that the engine creates carries from the start.

#include <string>

namespace veltrane::pdf {

class TPDFDocument;

// Producer and Creator of new documents: the engine's name and our web address.
std::string DefaultProducerText();
// Producer, Creator, CreationDate and ModDate (now, local time with its zone offset).
void SetDefaultInformation(TPDFDocument& document);

}  // namespace veltrane::pdf
