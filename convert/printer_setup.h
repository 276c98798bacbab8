#pragma once
// The program's checks around the virtual printer "KORA WRITER".

#include <string>

namespace veltrane::convert {

inline constexpr char kPrinterName[] = "KORA WRITER";
// Remembered when the default printer cannot be determined; a complete "device" entry itself.
inline constexpr char kFallbackDevice[] = "Kora Writer,KoraWriter,KoraWriter:";

// When "KORA WRITER" is missing, or its converter or spool folder cannot be used (the program was
// moved), runs "printerconfig install" from the program's folder and waits for it; a repair is
// written to the diagnostic log. True when the printer was missing (the caller tells the user and
// ends); a repaired printer is used at once. A working entry is left as it is. Programs checking at
// once repair it once: the others wait for that repair and find the printer working.
bool InstallPrinterIfMissing();

// SavedDefaultPrinter := the current default printer's name, or the fallback entry.
void RememberDefaultPrinter();
// Writes SavedDefaultPrinter back as the "device" entry of "win.ini". Throws on failure.
void RestoreDefaultPrinter();

}  // namespace veltrane::convert
