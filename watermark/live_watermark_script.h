#pragma once
// The document-open script of the dynamic watermark: it fills the text fields prefix_1 ..
// prefix_n with the date and time of opening, formatted by the viewer's util.printd.
//   LiveDateExpression("print at:{mm-dd-yy}")
//     ->  "print at:"+util.printd("mm-dd-yy", new Date())+""
// Every piece of text becomes a JavaScript string literal: quotes, backslashes, line breaks and
// characters outside ASCII are escaped, so no title or file name can end the string early.

#include <ctime>
#include <string>
#include <string_view>

namespace veltrane::watermark {

// A double-quoted JavaScript string literal of UTF-8 text; the result is ASCII.
std::string JavaScriptString(std::string_view utf8);

// Literal text with each "{pattern}" (non-empty, "{" before "}") replaced by a util.printd call.
std::string LiveDateExpression(std::string_view text);

// The four lines of the script, CR LF between them.
std::string LiveWatermarkScript(int pageCount, std::string_view prefix, std::string_view expression);

// The sample of a format for measuring: each {pattern} as FormatDateTime shows `when`, after a
// stand-alone "t" became "a/p" and "tt" "am/pm" (as the viewer reads them).
std::string LiveSampleText(std::string_view format, const std::tm& when);

}  // namespace veltrane::watermark
