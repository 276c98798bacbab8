#pragma once
// Whether a document's content is the kind its extension names, from what the word processor's
// type detection found; and how its plain-text filter must read a .txt file.

#include <string>
#include <string_view>

namespace veltrane::convert {

// What type detection found for a document.
struct DetectedType {
  std::string type;        // the word processor's type name, e.g. "writer_MS_Word_2007"
  std::string filter;      // the filter that reads it
  std::string media_type;  // e.g. "image/png"; may be empty
};

// Empty when a document with this extension (".docx", any case) may be opened as detected;
// otherwise what the content is instead ("an image", "plain text"). A picture is never a
// document; plain text is one only as a .txt.
std::string ContentMismatch(std::string_view extension, const DetectedType& detected);

// The text filter's options for a .txt file's bytes: text that has no byte-order mark and is not
// UTF-8 is in the 8-bit code page (Windows-1252); otherwise the filter recognises the encoding
// itself (empty options). Text with NUL bytes is UTF-16 without a mark, left to the filter too.
std::string TextFilterOptions(std::string_view bytes);

}  // namespace veltrane::convert
