#pragma once
// Opening a file, a folder or a web page with the desktop's program for it (`xdg-open`, started
// with an argument vector, never through a shell). Failures are not reported: the desktop shows
// its own message when it has no program for the file.
//
//   OpenWithDesktop("/srv/out");                 // the file manager on the output folder

#include <functional>
#include <QString>

namespace veltrane::ui {

void OpenWithDesktop(const QString& path_or_url);

// The project's page, which the "About" and "Help" buttons open.
inline constexpr char kProjectPage[] = "https://veltrane.example.org/";
// Where Ghostscript comes from when it is missing: the system's package.
inline constexpr char kGhostscriptPage[] = "https://packages.debian.org/bookworm/ghostscript";

// Tests see what would be opened instead of starting a program; an empty function restores it.
void SetDesktopOpenerForTests(std::function<void(const QString&)> opener);

}  // namespace veltrane::ui
