#pragma once
// Text to font codes. Texts reach the engine as UTF-8; fonts with WinAnsiEncoding take
// Windows-1252 bytes, subset fonts their own code assignment.

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

// Code points of a UTF-8 text; malformed sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// The Windows-1252 byte of a character, nullopt when it has none.
std::optional<unsigned char> ToWindows1252(char32_t ch);
// The character of a Windows-1252 byte (the five unassigned bytes give U+FFFD).
char32_t FromWindows1252(unsigned char byte);

// UTF-8 text as Windows-1252 bytes; characters without a byte are left out.
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace veltrane::pdf
