/*
 * Turns a page number into its text in one of five styles and maps command-line style names to
 * those styles. NumberText dispatches on the style to std::to_string, RomanNumeral or
 * LetterNumeral; ParseNumberStyle goes the other way and matches names exactly.
 */
#include "postprocess/page_number_style.h"

#include <cctype>

namespace veltrane::postprocess {

std::string RomanNumeral(int n, bool upper) {
  // Greedy pass from the largest value; the two-letter pairs give the subtractive forms. 1994
  // becomes M, CM, XC, IV = "MCMXCIV". For n of 0 or less no part fits, so the text is empty.
  static constexpr struct { int value; const char* text; } kParts[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
  std::string text;
  for (const auto& part : kParts) {
    for (; n >= part.value; n -= part.value) text += part.text;
  }
  if (!upper)
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string LetterNumeral(int n, bool upper) {
  if (n <= 0) return {};
  // The letter cycles every 26 and the repeat count grows: n = 28 gives (27 % 26) = 1, so 'B',
  // repeated 27 / 26 + 1 = 2 times, giving "BB".
  const char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
  return std::string(static_cast<size_t>((n - 1) / 26 + 1), letter);
}

std::string NumberText(int n, NumberStyle style) {
  switch (style) {
    case NumberStyle::Decimal: return std::to_string(n);
    case NumberStyle::UpperRoman: return RomanNumeral(n, true);
    case NumberStyle::LowerRoman: return RomanNumeral(n, false);
    case NumberStyle::UpperLetters: return LetterNumeral(n, true);
    case NumberStyle::LowerLetters: return LetterNumeral(n, false);
  }
  // Reached only for a value outside the five enumerators; it gives empty text.
  return {};
}

// No trimming and no case folding, so "Roman" is rejected.
std::optional<NumberStyle> ParseNumberStyle(std::string_view name) {
  if (name == "decimal") return NumberStyle::Decimal;
  if (name == "ROMAN") return NumberStyle::UpperRoman;
  if (name == "roman") return NumberStyle::LowerRoman;
  if (name == "LETTERS") return NumberStyle::UpperLetters;
  if (name == "letters") return NumberStyle::LowerLetters;
  return std::nullopt;
}

}  // namespace veltrane::postprocess
