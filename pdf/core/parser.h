// The character scanner: reads one PDF value from a text into a pool. Bad input never raises;
// an unreadable token simply yields no object, and nesting is bounded.
#pragma once

#include <cstddef>
#include <string_view>

#include "pdf/core/object.h"

namespace veltrane::pdf {

class TPDFStructure;

// Deepest nesting of arrays and dictionaries the scanner follows; deeper values end the read.
inline constexpr int kMaxParseDepth = 256;

// Reads the first value at or after `pos` (whitespace and comments skipped) and moves `pos` past
// it. Returns nullptr, leaving `pos` at the unreadable token, when there is none. `cut`, when
// given, tells whether the value was nested deeper than kMaxParseDepth and so read in part.
TPDFObject* ParseObjectAt(TPDFStructure& pool, std::string_view text, std::size_t& pos, bool* cut = nullptr);

bool IsPdfWhitespace(unsigned char c);
bool IsPdfDelimiter(unsigned char c);

}  // namespace veltrane::pdf
