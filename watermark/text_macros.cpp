/*
 * Expands the placeholders in watermark texts through ReplaceAll, which copies the text once with
 * each occurrence replaced left to right and never rescans inserted text. ExpandDocumentMacros
 * runs a fixed chain of such passes: document information, path parts, the user account, the page
 * total, symbols and finally character codes. Because each pass works on the previous pass's
 * output, placeholder text inside an inserted value is expanded by later passes. Case-insensitive
 * matching folds each byte with std::tolower.
 */
#include "watermark/text_macros.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>

#include "pdf/content/engine.h"
#include "platform/code_page.h"
#include "watermark/date_format.h"

namespace veltrane::watermark {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

size_t FindFrom(std::string_view text, std::string_view token, size_t from, bool ignoreCase) {
  if (!ignoreCase) return text.find(token, from);
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                        text.end(), token.begin(), token.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        });
  return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

std::string UserAccount() {
  std::string name;
  // Takes the effective user's passwd entry first, then the USER variable; spaces and tabs are
  // trimmed, and a name that is absent or all blanks gives an empty string.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) name = pw->pw_name;
  else if (const char* env = std::getenv("USER")) name = env;
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

struct Triple {
  const char* name;  // placeholder without '%' and suffix
  std::string value;
  bool exactWithEngine;
};

std::string ApplyTriples(std::string s, const std::vector<Triple>& triples, bool preview) {
  for (const Triple& t : triples) {
    // Placeholders flagged exactWithEngine match only in their exact case when a document is
    // present; all others, and every placeholder in a preview, match without case.
    const bool ignoreCase = preview || !t.exactWithEngine;
    const std::string base = std::string("%") + t.name;
    // A preview shows the name itself, so %Title:U% becomes TITLE.
    const std::string shown = preview ? std::string(t.name) : t.value;
    s = ReplaceAll(s, base + "%", shown, ignoreCase);
    s = ReplaceAll(s, base + ":U%", Upper(shown), ignoreCase);
    s = ReplaceAll(s, base + ":L%", Lower(shown), ignoreCase);
    if (std::string_view(t.name) == "Filename") s = ReplaceAll(s, "%FILENAME%", Upper(shown), ignoreCase);
  }
  return s;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view token, std::string_view by,
                       bool ignoreCase) {
  // An empty token would match at the same position forever, so the text is returned unchanged.
  if (token.empty()) return std::string(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = FindFrom(text, token, pos, ignoreCase);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos)).append(by);
    pos = hit + token.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string ExpandDocumentMacros(std::string_view text, pdf::TPDFEngine* engine,
                                 std::string_view filePath) {
  const bool preview = engine == nullptr;
  // The information the document carries now (after the properties step).
  const auto info = [engine](int index) { return engine ? engine->GetInformationUtf8(index) : std::string(); };
  const std::filesystem::path path{std::string(filePath)};
  // Only the last folder's name is kept: /out/report.pdf gives out and report, and a bare file
  // name gives an empty folder.
  const std::string folder = path.has_parent_path() ? path.parent_path().filename().string() : "";
  std::vector<Triple> triples = {
      {"Title", info(2), false},
      {"Subject", info(3), false},
      {"Author", info(1), false},
      {"Keywords", info(4), false},
      {"Filename", path.stem().string(), true},
  };
  std::string s = ApplyTriples(std::string(text), triples, preview);
  s = ReplaceAll(s, "%UserAccount%", UserAccount(), true);
  s = ApplyTriples(std::move(s),
                   {{"Foldername", folder, true},
                    {"FileFullname", std::string(filePath), true}},
                   preview);
  // PageTotal is case-sensitive when there is a document and compared without case only in a
  // preview, where the engine is not touched.
  s = ReplaceAll(s, "%PageTotal%", preview ? "(pagetotal)" : std::to_string(engine->PageCount()),
                 preview);
  if (preview) {
    // "%User:text%" shows its text in a preview.
    size_t at;
    // The search restarts from the beginning because the text shifts after each replacement, and
    // an unclosed %User: ends the loop. Outside a preview these tokens are left in place here.
    while ((at = FindFrom(s, "%User:", 0, true)) != std::string::npos) {
      const size_t end = s.find('%', at + 6);
      if (end == std::string::npos) break;
      s.replace(at, end - at + 1, s.substr(at + 6, end - at - 6));
    }
  }
  s = ReplaceAll(s, "%reg%", "\u00AE", true);
  s = ReplaceAll(s, "%copyright%", "\u00A9", true);
  s = ReplaceAll(s, "%copy%", "\u00A9", true);
  return ExpandCharacterCodes(s);
}

std::string ExpandDateMacros(std::string_view text, int dateMethod, int timeMethod,
                             std::string_view timeFormat, std::string_view dateFormat) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A dateMethod other than 0 or 1, or a timeMethod other than 0, uses the caller's format.
  const std::string_view dateLetters =
      dateMethod == 0 ? kLongDateLetters : dateMethod == 1 ? kShortDateLetters : dateFormat;
  const std::string_view timeLetters = timeMethod == 0 ? kLongTimeLetters : timeFormat;
  std::string s = ReplaceAll(text, "%LocalDate%", FormatDateTime(dateLetters, local), true);
  s = ReplaceAll(s, "%LocalTime%", FormatDateTime(timeLetters, local), true);
  s = ReplaceAll(s, "%LocalDate(YY-MM-DD)%", FormatDateTime("yy-mm-dd", local), true);
  return ReplaceAll(s, "%LocalDate(DD-MM-YY)%", FormatDateTime("dd-mm-yy", local), true);
}

std::string ExpandPageMacros(std::string_view text, int pageNumber) {
  // Only the first %PageNumber:n% found sets the offset; every copy of that exact token is
  // replaced and the function returns, so a plain %PageNumber% in the same text stays.
  // %PageNumber:10% on page 3 gives 3 + 10 - 1 = 12. An offset that is not a plain integer, such
  // as +5, counts as 1, which gives the page number itself.
  const size_t at = FindFrom(text, "%PageNumber:", 0, true);
  if (at != std::string_view::npos) {
    const size_t end = text.find('%', at + 12);
    if (end != std::string_view::npos) {
      const std::string_view digits = text.substr(at + 12, end - at - 12);
      int offset = 1;
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
      if (ec != std::errc() || ptr != digits.data() + digits.size()) offset = 1;
      const std::string token(text.substr(at, end - at + 1));
      return ReplaceAll(text, token, std::to_string(pageNumber + offset - 1), true);
    }
  }
  return ReplaceAll(text, "%PageNumber%", std::to_string(pageNumber), true);
}

std::string ExpandCharacterCodes(std::string_view text) {
  std::string s(text);
  while (true) {
    const size_t open = FindFrom(s, "{ch:", 0, true);
    if (open == std::string::npos) break;
    const size_t close = s.find('}', open + 4);
    if (close == std::string::npos) break;
    const std::string content = s.substr(open + 4, close - open - 4);
    // Two hexadecimal digits are a code of the system code page; one character stands for itself.
    const size_t first = content.empty() ? 0 : std::max<size_t>(1, platform::Utf8SequenceLength(content));
    std::string replacement(1, '\0');
    // Exactly two single-byte characters are read as hexadecimal, and a non-zero value is
    // converted with Win1252ToUtf8. Any other non-empty content keeps only its first character, so
    // {ch:ab c} gives a.
    if (content.size() == 2 && first == 1) {
      unsigned value = 0;
      auto [ptr, ec] = std::from_chars(content.data(), content.data() + 2, value, 16);
      const char code = static_cast<char>(value);
      if (ec == std::errc() && ptr == content.data() + 2 && value != 0)
        replacement = platform::Win1252ToUtf8(std::string_view(&code, 1));
    } else if (!content.empty()) {
      replacement = content.substr(0, first);
    }
    const std::string token = s.substr(open, close - open + 1);
    // Every copy of this token is replaced at once, and the next search starts again at the
    // beginning.
    s = ReplaceAll(s, token, replacement, true);
  }
  return s;
}

}  // namespace veltrane::watermark
