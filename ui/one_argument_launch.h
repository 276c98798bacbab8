#pragma once
// `veltrane DOCUMENT` (the file managers' "Convert to PDF with Veltrane"): a Save As dialog
// proposes DOCUMENT's name with ".pdf" in its folder; OK converts it like `veltrane DOCUMENT
// OUTPUT.pdf` (on a worker thread, with a progress window), Cancel converts nothing.

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace veltrane::ui {

struct OneArgumentLaunch {
  // The Save As dialog; empty on Cancel.
  std::function<QString(const QString& proposed)> choose_output;
  // The conversion (`veltrane IN OUT`); returns its exit code. Runs on a worker thread.
  std::function<int(const std::string& input, const std::string& output)> convert;
};

// True when the arguments ask for it: one argument naming an existing file.
bool IsOneArgumentLaunch(const std::vector<std::string>& args);

// The message shown when the conversion ended with `code` (not 8), in the window's language.
QString FailureText(const QString& document, int code);

// Returns the exit code: the conversion's, or 0 when the dialog was cancelled.
int RunOneArgumentLaunch(const QString& document, const OneArgumentLaunch& launch);

// The program's dialog and conversion.
OneArgumentLaunch ProgramOneArgumentLaunch();

}  // namespace veltrane::ui
