#pragma once
// Texts of page numbers in the five number styles.

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::postprocess {

// Stored values of the number type.
enum class NumberStyle { Decimal = 1, UpperRoman = 2, LowerRoman = 3, UpperLetters = 4, LowerLetters = 5 };

// "12"; Roman "XII"/"xii" (empty for 0 or less); letters "A".."Z", then "AA".."ZZ", "AAA"...
// (empty for 0 or less).
std::string NumberText(int n, NumberStyle style);

std::string RomanNumeral(int n, bool upper);
std::string LetterNumeral(int n, bool upper);

// Command-line names: "decimal", "ROMAN", "roman", "LETTERS", "letters" (case matters).
std::optional<NumberStyle> ParseNumberStyle(std::string_view name);

}  // namespace veltrane::postprocess
