/*
 * Builds the text of `veltrane --help` as one string: the version from the build's version macro,
 * then usage, supported document types, exit codes and where files live. The exit-code table
 * repeats the constants in exit_code by hand, so a changed or added code must be changed here too.
 */
#include "app/command_line.h"

#include "veltrane_version.h"

namespace veltrane::app {

std::string CommandLineUsage() {
  // The first piece is wrapped in std::string because two string literals cannot be joined with
  // "+"; every literal after the version is adjacent to the next, so the compiler joins them into
  // one literal that is appended once. The table lists no 7, since no exit_code constant has that
  // value, and no -1, which means the arguments did not ask for a conversion and is never returned
  // by a conversion.
  return std::string("Veltrane ") + VELTRANE_VERSION +
         " - turns word-processor documents into PDF files.\n"
         "\n"
         "Usage:\n"
         "  veltrane                      open the main window\n"
         "  veltrane DOCUMENT             convert one document, asking where to save the PDF\n"
         "  veltrane DOCUMENT OUTPUT.pdf  convert one document without a window (exit codes below)\n"
         "  veltrane installpopmenu       offer \"Convert to PDF\" for the six document types in file managers\n"
         "  veltrane removepopmenu        take that offer away again\n"
         "  veltrane plugin_settings      show the options dialog alone\n"
         "  veltrane -h | --help          show this text\n"
         "\n"
         "Documents: .doc .docx .dot .rtf .txt .wri (any letter case). LibreOffice lays them out and\n"
         "prints them to the virtual PDF printer \"KORA WRITER\"; the output settings of the options\n"
         "dialog (page numbers, document properties, viewer settings, bookmarks from headings,\n"
         "password and permissions; not several pages per sheet) are then applied. OUTPUT.pdf\n"
         "must name its folder (\"./out.pdf\" for the current one); an existing file there is\n"
         "replaced.\n"
         "\n"
         "Exit codes of `veltrane DOCUMENT OUTPUT.pdf`:\n"
         "   1  Ghostscript was not found\n"
         "   2  the document does not exist\n"
         "   3  the folder of OUTPUT.pdf does not exist\n"
         "   4  the virtual printer did not answer within the timeout (hTimeout seconds, default 60)\n"
         "   5  the document type is not supported, or the word processor cannot open the document\n"
         "   6  the output name does not end in .pdf\n"
         "   8  converted: the PDF was written and post-processed\n"
         "   9  the virtual printer reported a failure; no PDF was written\n"
         "  10  another Veltrane is running\n"
         "  11  an unexpected failure; the reason is printed on standard error\n"
         "\n"
         "Where things live (with VELTRANE_HOME set, everything is below that folder instead):\n"
         "  settings          registry files in $XDG_CONFIG_HOME/veltrane/registry ($VELTRANE_HOME/registry)\n"
         "  watermark list    Default.wm and WaterMarkCheckStatus.txt in\n"
         "                    $XDG_DATA_HOME/veltrane/tarnwick3d/Quillet ($VELTRANE_HOME/appdata/...)\n"
         "  hand-off folder   drive C:, i.e. $XDG_STATE_HOME/veltrane/drive_c/$KORA/tmp\n"
         "                    ($VELTRANE_HOME/drive_c/$KORA/tmp); created on first use\n"
         "  diagnostic log    \"tarnwick3d YYYY_MM_DD.log\" in the hand-off folder, one file per day\n"
         "  hot-folder log    YY_MM_DD.log in the log folder chosen for the hot folder\n";
}

}  // namespace veltrane::app
