#pragma once
#include <string>

namespace veltrane::settings {

// Puts value first in a history of at most 8 lines (CR LF between them): a line equal to it
// without regard to case is removed, blank lines are dropped; a blank value changes nothing.
void AddRecentValue(const std::string& value, std::string& history);

}  // namespace veltrane::settings
