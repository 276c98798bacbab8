#pragma once
// Starting the program when the user logs on: the value "Veltrane" under HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Run" holds the program's path exactly while it is on,
// and a desktop entry "veltrane.desktop" in the autostart folder makes the session start it.

namespace veltrane::settings {

inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValue = "Veltrane";
inline constexpr const char* kAutostartFile = "veltrane.desktop";

// False when the key cannot be opened or a write fails; turning off what is not on succeeds.
bool SetRunAtLogon(bool enabled);

}  // namespace veltrane::settings
