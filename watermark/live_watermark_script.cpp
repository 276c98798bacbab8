/*
 * Builds the JavaScript of the dynamic watermark's open script and the sample text used to size
 * its fields. Literal text becomes escaped string literals through JavaScriptString, and each
 * {pattern} becomes a util.printd call. LiveSampleText reads the same patterns with the same
 * stopping rule and formats them locally with FormatDateTime, so the measured width matches what
 * the viewer shows.
 */
#include "watermark/live_watermark_script.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/code_page.h"
#include "watermark/date_format.h"

namespace veltrane::watermark {
namespace {

void AppendUnit(std::string& out, unsigned unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04X", unit);
  out += buf;
}

// Turns a stand-alone "t" into "a/p" and "tt" into "am/pm"; other letter runs stay.
std::string ViewerTimeMarkers(std::string_view f) {
  std::string out;
  size_t i = 0;
  while (i < f.size()) {
    if (!std::isalpha(static_cast<unsigned char>(f[i]))) {
      out += f[i++];
      continue;
    }
    size_t end = i;
    while (end < f.size() && std::isalpha(static_cast<unsigned char>(f[end]))) ++end;
    const std::string_view run = f.substr(i, end - i);
    // Only whole letter runs are swapped: "h:mm tt" becomes "h:mm am/pm", while "ttt" and "yt"
    // stay as they are.
    out += run == "t" ? "a/p" : run == "tt" ? "am/pm" : std::string(run);
    i = end;
  }
  return out;
}

}  // namespace

std::string JavaScriptString(std::string_view utf8) {
  std::string out = "\"";
  // The text is converted to UTF-16 first, so the escapes are the code units JavaScript itself
  // counts.
  for (char16_t c : platform::Utf8ToUtf16(utf8)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Control characters, line separators and everything outside ASCII by their code units.
        if (c < 0x20 || c >= 0x7F) AppendUnit(out, c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string LiveDateExpression(std::string_view text) {
  std::string expression;
  for (;;) {
    const size_t open = text.find('{'), close = text.find('}');
    // A "}" before the first "{", or an empty "{}", ends the scan, and the rest stays literal,
    // braces included: "a{}b" gives just "\"a{}b\"".
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) break;
    expression += JavaScriptString(text.substr(0, open)) + "+util.printd(" +
                  JavaScriptString(text.substr(open + 1, close - open - 1)) + ", new Date())+";
    text = text.substr(close + 1);
  }
  // The trailing literal is always added, so the expression ends in a string even when it is ""
  // after the last call.
  return expression + JavaScriptString(text);
}

std::string LiveWatermarkScript(int pageCount, std::string_view prefix, std::string_view expression) {
  // The loop runs up to the page count at drawing time. Pages without a field give null from
  // getField and are skipped.
  return "for(i=1;i<=" + std::to_string(pageCount) + ";i++)\r\n" + "{var f=this.getField(" + JavaScriptString(prefix) +
         "+\"_\"+i);\r\n" + "if(!f){continue;}\r\n" + "f.value=" + std::string(expression) + "}";
}

std::string LiveSampleText(std::string_view format, const std::tm& when) {
  std::string out;
  for (;;) {
    const size_t open = format.find('{'), close = format.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) break;
    // The literal text goes in unescaped here, because the sample is measured and is never put in
    // the script.
    out += format.substr(0, open);
    out += FormatDateTime(ViewerTimeMarkers(format.substr(open + 1, close - open - 1)), when);
    format = format.substr(close + 1);
  }
  return out + std::string(format);
}

}  // namespace veltrane::watermark
