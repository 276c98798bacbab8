#pragma once
// The program entry without the windows: the language file, the administrative verbs, the single
// instance and the choice between the three launches. app/main.cpp supplies what needs the
// windows through StartupHooks; tests drive RunProgram headless.
//
//   veltrane                      interactive window
//   veltrane DOCUMENT             one document, asking where to save the PDF (window)
//   veltrane DOCUMENT OUTPUT.pdf  command-line conversion, ends with an exit code
//   veltrane --batch ... | --hotdir ...   runs without a window (app/batch_command_line.h)
//   veltrane installpopmenu | removepopmenu | plugin_settings | --help | --version

#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {

inline constexpr const char* kInstanceMutexName = "Veltrane";
// `veltrane` or `veltrane DOCUMENT` where no window can open: where to turn is printed instead.
inline constexpr int kNoWindowExitCode = 14;

struct StartupHooks {
  // Shows an information message box. Empty: the text goes to standard error.
  std::function<void(const std::string& text, const std::string& caption)> show_message;
  // The interactive program (no argument, or one): runs the windows and returns the exit code.
  std::function<int(const std::vector<std::string>& args)> run_windows;
  // "plugin_settings": the options dialog alone, until it is closed.
  std::function<int()> run_options_dialog;
  // Two non-blank arguments: converts the document and returns the exit code.
  std::function<int(const std::string& input, const std::string& output)> convert_command_line;
  // "--batch" and "--hotdir": the arguments after the first; returns the exit code.
  std::function<int(const std::vector<std::string>& args)> run_batch;
  std::function<int(const std::vector<std::string>& args)> run_hotdir;
};

// What the first argument asks for.
enum class LaunchKind {
  Help, Version, PluginSettings, InstallPopMenu, RemovePopMenu, Batch, HotDir, CommandLine, Interactive
};
LaunchKind ClassifyArguments(const std::vector<std::string>& args);

// Runs the program with the arguments after the program name; returns the process exit code.
int RunProgram(const std::vector<std::string>& args, const StartupHooks& hooks);

// The command-line conversion that RunProgram uses when the hooks give none. The conversion of
// the application layer registers itself here; until then it reports that it is missing.
void SetCommandLineConverter(std::function<int(const std::string& input, const std::string& output)> converter);

}  // namespace veltrane::app
