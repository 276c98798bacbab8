#pragma once
// Base64 text of the pictures and PDF files that watermarks carry inside the list file.
//
//   EncodeBase64("PDF")  ->  "UERG"
//   DecodeBase64("UE\r\nRG")  ->  "PDF"   (line breaks, as other writers insert them, are skipped)

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::watermark {

// Standard alphabet with "=" padding, one line.
std::string EncodeBase64(std::string_view bytes);

// The bytes; nullopt for a character outside the alphabet or a text that ends inside a group.
// White space anywhere is skipped; a missing final padding is accepted.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace veltrane::watermark
