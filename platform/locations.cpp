/*
 * Computes the program's per-user folders, either all below the VELTRANE_HOME root or in the XDG
 * base locations with their usual defaults. Every public function reads the environment again on
 * each call, so a changed variable takes effect at once. Each one passes its result through
 * Ensure, which creates the folder and returns the path whether or not creation succeeded.
 */
#include "platform/locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace veltrane::platform {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// XDG variables count only when they hold an absolute path.
fs::path XdgOr(const char* name, const fs::path& fallback) {
  const std::string v = Env(name);
  // A relative value such as "cfg" is ignored in favour of the fallback.
  if (!v.empty() && v[0] == '/') return v;
  return fallback;
}

fs::path UserHome() {
  const std::string h = Env("HOME");
  // Without HOME, the XDG defaults fall under /tmp, e.g. /tmp/.config.
  return h.empty() ? fs::path("/tmp") : fs::path(h);
}

// The relocation root, absolute; empty when VELTRANE_HOME is unset.
fs::path VeltraneHome() {
  const std::string h = Env("VELTRANE_HOME");
  if (h.empty()) return {};
  std::error_code ec;
  fs::path p = fs::absolute(h, ec);
  // When absolute() fails, the raw value is used without normalising it.
  return ec ? fs::path(h) : p.lexically_normal();
}

// Creates the folder and its missing parents with mode 0700; existing folders are left as they are.
fs::path Ensure(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;  // the usual case: one call
  fs::path partial;
  for (const auto& part : folder) {
    // Adding one element at a time creates parents before children; a relative folder is created
    // against the current folder.
    partial /= part;
    ::mkdir(partial.c_str(), 0700);  // fails harmlessly where the folder exists
  }
  // Errors are not reported: the path is returned even when a mkdir failed, so callers find out
  // when they use it.
  return folder;
}

fs::path ConfigHome() { return XdgOr("XDG_CONFIG_HOME", UserHome() / ".config"); }
fs::path DataHome() { return XdgOr("XDG_DATA_HOME", UserHome() / ".local" / "share"); }
fs::path StateHome() { return XdgOr("XDG_STATE_HOME", UserHome() / ".local" / "state"); }

}  // namespace

fs::path RegistryFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? ConfigHome() / "veltrane" / "registry" : h / "registry");
}

fs::path AppDataFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? DataHome() / "veltrane" : h / "appdata");
}

fs::path StateFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? StateHome() / "veltrane" : h / "state");
}

fs::path RunFolder() {
  const fs::path h = VeltraneHome();
  if (!h.empty()) return Ensure(h / "run");
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  // The runtime folder is used only when it is absolute and writable; otherwise lock files go
  // below the state folder.
  if (!runtime.empty() && runtime[0] == '/' && ::access(runtime.c_str(), W_OK) == 0)
    return Ensure(fs::path(runtime) / "veltrane");
  return Ensure(StateFolder() / "run");
}

fs::path TempFolder() {
  const fs::path h = VeltraneHome();
  if (!h.empty()) return Ensure(h / "tmp");
  const std::string t = Env("TMPDIR");
  return Ensure(!t.empty() && t[0] == '/' ? fs::path(t) : fs::path("/tmp"));
}

fs::path AutostartFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? ConfigHome() / "autostart" : h / "autostart");
}

fs::path DesktopEntryFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? DataHome() / "applications" : h / "applications");
}

fs::path DefaultDriveCFolder() {
  const fs::path h = VeltraneHome();
  return Ensure(h.empty() ? StateFolder() / "drive_c" : h / "drive_c");
}

fs::path ProgramFile() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Empty when /proc/self/exe cannot be read.
  return ec ? fs::path() : exe;
}

fs::path ProgramFolder() {
  const fs::path exe = ProgramFile();
  if (!exe.empty()) return exe.parent_path();
  std::error_code ec;
  // Falls back to the current folder, which is empty if that also fails.
  return fs::current_path(ec);
}

}  // namespace veltrane::platform
