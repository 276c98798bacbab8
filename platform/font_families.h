#pragma once
// The installed font families that the font lists offer: those with a TrueType font file
// (glyf outlines), which the PDF engine can embed.

#include <string>
#include <vector>

namespace veltrane::platform {

// Family names in alphabetical order without regard to case, each once.
std::vector<std::string> TrueTypeFamilies();

}  // namespace veltrane::platform
