// veltrane-pdf viewer FILE OUT [--page N] [--zoom Z] [--mode M] [--hide-toolbar]
//   [--hide-menubar] [--hide-window-ui] [--fit-window] [--center-window] [--full-screen]
// Open action, page mode and viewer preferences, as post-processing applies them.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "pdf/content/engine.h"
#include "postprocess/viewer_settings.h"
#include "command_registry.h"
#include "document_checks.h"

namespace {

// Printed to standard error both for --help and after errors, with exit codes 0 and 2
// respectively.
constexpr const char* kViewerUsage =
    "usage: veltrane-pdf viewer FILE OUT [--page N] [--zoom Z] [--mode M] [--hide-toolbar]\n"
    "         [--hide-menubar] [--hide-window-ui] [--fit-window] [--center-window] [--full-screen]\n"
    "  --page N   page shown on opening (1 or more; cut to the page count), default 1\n"
    "  --zoom Z   0 viewer default, -1 fit page, -2 fit width, or 1..1600 percent; default 0\n"
    "  --mode M   0 page only, 1 bookmark panel, 2 thumbnail panel; default 0\n";

// Succeeds only when from_chars consumes the whole text. So "12a" and the empty string fail, a
// leading '+' fails, and out-of-range values fail through result_out_of_range.
bool ParseInt(const std::string& text, int& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// FILE and OUT are always the first two arguments, and options are only read from index 2 on, so
// options must follow both file names.
int RunViewer(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--help") {
    std::cerr << kViewerUsage;
    return 0;
  }
  if (args.size() < 2) {
    std::cerr << kViewerUsage;
    return 2;
  }
  veltrane::postprocess::ViewerOptions o;
  // Set explicitly so that the usage's stated default of 0 (the viewer's default zoom) holds
  // whatever ViewerOptions starts with.
  o.olOpenZoomValue = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the value after option a into `into`, checking an inclusive range; "--zoom -3" fails
    // because the low end is -2. On success it advances the shared loop index past the value. On
    // failure it prints the allowed range and returns false.
    auto number = [&](int& into, int low, int high) {
      if (i + 1 >= args.size() || !ParseInt(args[i + 1], into) || into < low || into > high) {
        std::cerr << "veltrane-pdf viewer: " << a << " needs a whole number from " << low
                  << " to " << high << "\n";
        return false;
      }
      ++i;
      return true;
    };
    bool ok = true;
    // Page numbers are 1-based and checked only against the fixed upper bound here.
    if (a == "--page") ok = number(o.olOpenPage, 1, 999999);
    else if (a == "--zoom") ok = number(o.olOpenZoomValue, -2, 1600);
    else if (a == "--mode") ok = number(o.olPageMode, 0, 2);
    else if (a == "--hide-toolbar") o.olHidetoolbar = true;
    else if (a == "--hide-menubar") o.olHidemenubar = true;
    else if (a == "--hide-window-ui") o.olHideWindowUI = true;
    else if (a == "--fit-window") o.olFitWindowToPage = true;
    else if (a == "--center-window") o.olCenterWindow = true;
    else if (a == "--full-screen") o.olFullScreen = true;
    else {
      std::cerr << "veltrane-pdf viewer: unknown option " << a << "\n" << kViewerUsage;
      return 2;
    }
    // A bad value for --page, --zoom or --mode ends the command with 2 before the file is loaded.
    if (!ok) return 2;
  }
  veltrane::pdf::TPDFEngine engine;
  if (!engine.LoadFromFile(args[0])) {
    veltrane::tool::ReportUnreadable("viewer", args[0], engine.LastErrorText());
    return 1;
  }
  if (veltrane::tool::Refuse("viewer", args[0], engine.CannotChangeReason())) return 1;
  // All the gathered options are written into the document in one call before saving.
  veltrane::postprocess::ApplyViewerSettings(engine, o);
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (!engine.SaveToFile(args[1])) {
    std::cerr << "veltrane-pdf viewer: cannot write " << args[1] << ": " << engine.DocumentErrorText() << "\n";
    return 1;
  }
  return veltrane::tool::ExitAfterReading("viewer", args[0], engine.ReadWarnings(), engine.SuppressedReadWarnings());
}

// Registers the command as "viewer", with its synopsis and summary.
VELTRANE_PDF_COMMAND(viewer, "viewer FILE OUT [--page N] [--zoom Z] [--mode M] [--hide-toolbar ...]",
                     "open action, page mode and viewer preferences", RunViewer);

}  // namespace
