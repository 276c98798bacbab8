#pragma once
// Comparing texts without regard to letter case, as users expect for names and history entries:
// ASCII plus the Latin, Greek and Cyrillic letters of UTF-8 text.

#include <string>
#include <string_view>

namespace veltrane::settings {

std::string FoldCase(std::string_view utf8);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// Removes leading and trailing blanks and control characters (every byte up to the space).
std::string TrimText(std::string_view text);

}  // namespace veltrane::settings
