#pragma once
// The conversion flows' use of the word processor: at most one client exists at a time on each
// thread; conversions side by side run on threads of their own.
// Every step writes its line to the diagnostic log.

#include <string>

#include "convert/conversion_state.h"
#include "convert/word_object.h"

namespace veltrane::convert {

// The client of this thread's conversion in flight, or null.
TWordObject* CurrentWordObject();

// Frees the current client first, then makes a new one (hidden). Logs success or the error;
// when creating fails no client exists afterwards.
void CreateWordObject(const WordOptions& options);
// Closes the document and frees the client (failures ignored); no client exists afterwards.
void FreeWordObject();
// Frees the client when no document follows in this process (the command line): the word
// processor is ended at once instead of closing the document and quitting, which would only
// keep the caller waiting (longer the longer the document). Logs like FreeWordObject.
void EndWordObject();
// Creates a client and opens the document; on success the headings are in the conversion's
// Outlines and OutlineCount. False (with the reason logged and in `error`) when it could not be
// opened.
bool OpenInWordProcessor(const std::string& path, bool plain, const WordOptions& options, ConversionState& state,
                         std::string* error = nullptr);

// The plain flag of a document: .txt, .rtf and .wri documents yield no headings.
bool IsPlainDocument(const std::string& path);

}  // namespace veltrane::convert
