#pragma once
// Placeholders that watermark texts may carry, replaced when the watermark is applied:
//   ExpandDocumentMacros("%Title:U% - page total %PageTotal%", &engine, "/out/report.pdf")
//     -> "ANNUAL REPORT - page total 12"
//   ExpandPageMacros("Page %PageNumber:10%", 3)  -> "Page 12"
//   ExpandCharacterCodes("{ch:41}{ch:4}")        -> "A4"
// Texts are UTF-8, as the list file and the drawing code hold them.

#include <string>
#include <string_view>

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::watermark {

// With no engine the text is a preview: placeholders become their own names.
std::string ExpandDocumentMacros(std::string_view text, pdf::TPDFEngine* engine,
                                 std::string_view filePath);

// dateMethod: 0 system long date, 1 system short date, 2 dateFormat;
// timeMethod: 0 system time, 1 timeFormat.
std::string ExpandDateMacros(std::string_view text, int dateMethod, int timeMethod,
                             std::string_view timeFormat, std::string_view dateFormat);

std::string ExpandPageMacros(std::string_view text, int pageNumber);

std::string ExpandCharacterCodes(std::string_view text);

// Every occurrence of the token replaced; ignoreCase compares ASCII letters without case.
std::string ReplaceAll(std::string_view text, std::string_view token, std::string_view by,
                       bool ignoreCase);

}  // namespace veltrane::watermark
