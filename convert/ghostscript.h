#pragma once
// Where Ghostscript is installed: the folder that holds its "bin" folder, with a trailing '/'.

#include <string>

namespace veltrane::convert {

// First the installations recorded in the registry (HKEY_LOCAL_MACHINE\SOFTWARE\AFPL Ghostscript,
// then GPL Ghostscript; versions newest first as text; the value "GS_DLL" names a file whose
// folder must hold the "gs" program); otherwise "gs" found on PATH. Empty when there is none.
std::string FindGhostscript();

}  // namespace veltrane::convert
