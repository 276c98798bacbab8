/*
 * Judges from the word processor's type detection whether a document's content fits its extension,
 * and picks the text filter's options from a file's leading bytes.
 */
#include "convert/document_content.h"

#include <algorithm>
#include <cctype>

#include "platform/code_page.h"

namespace veltrane::convert {
namespace {

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Filter and type names are matched by prefix, so every encoded-text filter variant also counts as
// plain text.
bool IsPlainText(const DetectedType& detected) {
  return detected.filter == "Text" || StartsWith(detected.filter, "Text (encoded)") ||
         StartsWith(detected.type, "writer_Text") || StartsWith(detected.type, "generic_Text");
}

}  // namespace

std::string ContentMismatch(std::string_view extension, const DetectedType& detected) {
  // The image test comes before the extension test, so an image is reported whatever its
  // extension.
  if (StartsWith(detected.media_type, "image/")) return "an image";
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower != ".txt" && IsPlainText(detected)) return "plain text";
  return "";
}

std::string TextFilterOptions(std::string_view bytes) {
  const bool byte_order_mark = StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") ||
                               StartsWith(bytes, "\xFE\xFF");
  // A mark, any NUL byte or valid UTF-8 leaves the options empty; only marked-less, NUL-free bytes
  // that fail UTF-8 get MS_1252.
  if (byte_order_mark || bytes.find('\0') != std::string_view::npos || platform::IsValidUtf8(bytes)) return "";
  return "MS_1252";
}

}  // namespace veltrane::convert
