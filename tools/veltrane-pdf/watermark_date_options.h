// The options of veltrane-pdf watermark that make one dynamic (date) watermark.
#pragma once

#include <string>
#include <vector>

#include "watermark/live_watermark.h"

namespace veltrane::tool {

extern const char* const kDateWatermarkUsage;

// True when the arguments hold --date (and no --help).
bool AsksForDateWatermark(const std::vector<std::string>& args);

// Reads IN, OUT and the date options into `files`, `name` and `w`; "" or the problem.
std::string ParseDateWatermark(const std::vector<std::string>& args, std::vector<std::string>& files, std::string& name,
                               watermark::TliveWatermark& w);

}  // namespace veltrane::tool
