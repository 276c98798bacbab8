#pragma once
// The interactive program: `veltrane` opens the main window, `veltrane DOCUMENT` asks where to
// save the PDF and converts that one document. Called by the program entry once it knows a
// display is there; returns the exit code.

#include <string>
#include <vector>

namespace veltrane::ui {

int RunWindows(int& argc, char** argv, const std::vector<std::string>& args);

}  // namespace veltrane::ui
