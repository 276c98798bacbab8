/*
 * Decides from the first argument what a start does, runs it and returns the exit code. Help and
 * version print and end before the language file loads. The context-menu verbs run before the
 * single-instance lock. Every other launch takes the named instance mutex and then hands over to a
 * StartupHooks function; an empty hook makes it report what is unavailable. The command-line
 * conversion falls back to the converter registered through SetCommandLineConverter.
 */
#include "app/startup.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/command_line.h"
#include "app/context_menu.h"
#include "platform/locations.h"
#include "platform/named_mutex.h"
#include "settings/application_settings.h"
#include "settings/language.h"
#include "settings/text_compare.h"
#include "veltrane_version.h"

namespace veltrane::app {

namespace {

std::function<int(const std::string&, const std::string&)>& RegisteredConverter() {
  // The converter is a function-local static, so registration from another file's static setup
  // cannot run before it is constructed.
  static std::function<int(const std::string&, const std::string&)> converter;
  return converter;
}

bool NonBlank(const std::vector<std::string>& args, size_t i) {
  // A blank argument counts as absent, so {"a.docx", "  "} is not a command-line conversion.
  return args.size() > i && !settings::TrimText(args[i]).empty();
}

int Missing(const char* what) {
  std::cerr << "veltrane: " << what << " is not available in this build\n";
  return 1;
}

}  // namespace

void SetCommandLineConverter(std::function<int(const std::string&, const std::string&)> converter) {
  RegisteredConverter() = std::move(converter);
}

LaunchKind ClassifyArguments(const std::vector<std::string>& args) {
  // Only the first argument is classified, trimmed and folded the same way before each comparison.
  // Keywords win over two-argument conversion, so {"--batch", "x"} is a batch launch.
  const std::string first = args.empty() ? "" : settings::FoldCase(settings::TrimText(args[0]));
  if (first == "plugin_settings") return LaunchKind::PluginSettings;
  if (first == "installpopmenu") return LaunchKind::InstallPopMenu;
  if (first == "removepopmenu") return LaunchKind::RemovePopMenu;
  if (first == "--help" || first == "-h" || first == "/?") return LaunchKind::Help;
  if (first == "--version") return LaunchKind::Version;
  if (first == "--batch") return LaunchKind::Batch;
  if (first == "--hotdir") return LaunchKind::HotDir;
  // For example, {"a.docx", "a.pdf"} is a conversion. No argument, one argument, or a blank one
  // falls to the interactive launch.
  if (NonBlank(args, 0) && NonBlank(args, 1)) return LaunchKind::CommandLine;
  return LaunchKind::Interactive;
}

int RunProgram(const std::vector<std::string>& args, const StartupHooks& hooks) {
  const LaunchKind kind = ClassifyArguments(args);
  if (kind == LaunchKind::Help) {
    std::cout << CommandLineUsage();
    return 0;
  }
  if (kind == LaunchKind::Version) {
    std::cout << "veltrane " << VELTRANE_VERSION << "\n";
    return 0;
  }

  // The texts load only after help and version, which need none. They load before any branch that
  // may report through LangString.
  settings::LoadLanguage();

  try {
    // The menu verbs run before the instance mutex, so they work while another instance is open.
    if (kind == LaunchKind::InstallPopMenu) {
      InstallContextMenu(platform::ProgramFile());
      return 0;
    }
    if (kind == LaunchKind::RemovePopMenu) {
      RemoveContextMenu();
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "veltrane: " << e.what() << "\n";
    return 1;
  }

  // Held until the program ends: declared before the settings, which save while it is held.
  platform::NamedMutex instance(kInstanceMutexName);
  if (kind == LaunchKind::PluginSettings) {
    // A second options dialog ends silently with 0, not with the another-instance code.
    if (instance.AlreadyExists()) return 0;
    settings::ApplicationSettings settings;
    return hooks.run_options_dialog ? hooks.run_options_dialog() : Missing("the options dialog");
  }
  if (instance.AlreadyExists()) {
    // A second command-line conversion ends silently; any other second start says why.
    if (kind == LaunchKind::Batch || kind == LaunchKind::HotDir) {
      std::cerr << "veltrane: another Veltrane is running\n";
    } else if (kind != LaunchKind::CommandLine) {
      // An empty language text, with no message hook, falls back to the English line below.
      const std::string& text = settings::LangString(132);
      const std::string& caption = settings::LangString(130);
      if (hooks.show_message) hooks.show_message(text, caption);
      else std::cerr << (text.empty() ? "Another Veltrane is running." : text) << "\n";
    }
    // Every second start returns this code, whether it said why or not.
    return exit_code::kAnotherInstance;
  }
  // When the lock file cannot be made, the program still runs and only warns, so two instances may
  // then run together.
  if (!instance.Held())
    std::cerr << "veltrane: cannot create the lock file in " << platform::RunFolder().string()
              << "; a second instance will not be noticed\n";

  settings::ApplicationSettings settings;
  if (kind == LaunchKind::Batch || kind == LaunchKind::HotDir) {
    // The keyword is dropped before the hand-over: {"--batch", "out", "a.doc"} gives the hook
    // {"out", "a.doc"}.
    const auto& run = kind == LaunchKind::Batch ? hooks.run_batch : hooks.run_hotdir;
    if (!run) return Missing(kind == LaunchKind::Batch ? "--batch" : "--hotdir");
    try {
      return run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::exception& e) {
      std::cerr << "veltrane: " << e.what() << "\n";
      return exit_code::kUnexpectedFailure;
    }
  }
  if (kind == LaunchKind::CommandLine) {
    // A hook given by the caller takes precedence over the converter registered here.
    const auto& convert = hooks.convert_command_line ? hooks.convert_command_line : RegisteredConverter();
    if (!convert) {
      std::cerr << "veltrane: the command-line conversion is not available in this build\n";
      return exit_code::kUnexpectedFailure;
    }
    try {
      return convert(args[0], args[1]);
    } catch (const std::exception& e) {
      std::cerr << "veltrane: " << e.what() << "\n";
      return exit_code::kUnexpectedFailure;
    }
  }
  // The windowless help below is printed only when no window hook exists, for both the interactive
  // and the one-document launch.
  if (hooks.run_windows) return hooks.run_windows(args);
  // No display (or a build without windows): say what works without one.
  std::cerr << "veltrane: no display, so the main window cannot open. Without a window:\n"
               "  veltrane DOCUMENT OUTPUT.pdf          convert one document\n"
               "  veltrane --batch OUTDIR DOCUMENT...   convert many documents (also --list, --folder)\n"
               "  veltrane --hotdir                     run the hot folder until SIGTERM or Ctrl-C\n"
               "  veltrane --help                       everything else\n";
  return kNoWindowExitCode;
}

}  // namespace veltrane::app
