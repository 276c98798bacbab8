#pragma once
// What the windows need from the conversion layers, so that tests can run the windows over a
// test double of the word processor. The program's own services drive LibreOffice and the
// virtual printer.

#include <memory>
#include <string>

#include "app/document_converter.h"
#include "hotdir/hot_folder_service.h"

class QWidget;

namespace veltrane::ui {

class TWindowServices {
 public:
  virtual ~TWindowServices() = default;
  // Called on a run's worker thread, never on the GUI thread: a converter ready for its first
  // document (printer installed, hand-off folder prepared). Throws with the reason.
  virtual std::unique_ptr<app::DocumentConverter> CreateConverter() = 0;
  // The hot folder's conversion of one file (printed and post-processed); it prepares itself on
  // its first file, on the service's worker.
  virtual std::unique_ptr<hotdir::HotFileConverter> CreateHotFileConverter() = 0;
  // True when another product of the printer's maker held the hand-off folder (its name in
  // `other`); the folder has then been taken back.
  virtual bool TakeBackHandOffFolder(std::string* /*other*/) { return false; }
  virtual bool GhostscriptFound() { return true; }
  // At a show of the window while no conversion runs: the hand-off folder, asking for a drive
  // when none has one; false when the user cancelled that (the program ends).
  virtual bool PrepareHandOff(QWidget* /*parent*/) { return true; }
  // At the first show: true when the virtual printer was missing and has just been installed.
  virtual bool InstallPrinterIfMissing() { return false; }
  // End the word processor and the printer's converters that this program started.
  virtual void EndConverters() {}
};

// The program's services over the settings instance of the running program.
std::unique_ptr<TWindowServices> MakeProgramWindowServices();

}  // namespace veltrane::ui
