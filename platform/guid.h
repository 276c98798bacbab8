#pragma once
#include <string>

namespace veltrane::platform {

// A new random (version 4) GUID in its usual text form: "{8C3F2A1B-0D4E-4F60-9A1B-2C3D4E5F6A7B}".
std::string CreateGuidText();

}  // namespace veltrane::platform
