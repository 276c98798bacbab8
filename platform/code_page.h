#pragma once
// Conversion between the program's 8-bit texts (Windows-1252, the "system code page") and
// UTF-8 / UTF-16. Nothing here fails: a character that has no place in the target becomes "?"
// (8-bit) or U+FFFD (Unicode), as the system's own conversion does.

#include <string>
#include <string_view>

namespace veltrane::platform {

std::string Win1252ToUtf8(std::string_view text);
std::string Utf8ToWin1252(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Win1252ToUtf16(std::string_view text);
std::string Utf16ToWin1252(std::u16string_view text);

// Any 8-bit or multi-byte code page that iconv knows ("CP1251", "CP932", ...) to UTF-8; bytes it
// cannot take become U+FFFD. An unknown code page is read as Windows-1252.
std::string CodePageToUtf8(std::string_view text, const std::string& code_page);

// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

// True when every byte sequence of the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// Length of the well-formed UTF-8 sequence the text starts with; 0 when it starts with none.
size_t Utf8SequenceLength(std::string_view text);

}  // namespace veltrane::platform
