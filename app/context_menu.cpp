/*
 * Adds and removes the "Convert to PDF" context-menu verb in two places: a verb key per extension
 * in the classes-root registry hive, written in one registry batch, and a desktop entry for the
 * matching MIME types, after which update-desktop-database is run on the entry's folder. Install
 * and remove both finish the registry batch before they touch the desktop entry.
 */
#include "app/context_menu.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "app/shell_verb.h"
#include "platform/atomic_file.h"
#include "platform/desktop_entry.h"
#include "platform/locations.h"
#include "platform/registry.h"
#include "settings/language.h"

// The process environment, passed on unchanged to the spawned update-desktop-database.
extern char** environ;

namespace veltrane::app {

namespace fs = std::filesystem;

namespace {

// Only the six extensions of VerbExtensions reach this; anything not named above, "wri" included,
// falls through to the last type.
const char* MimeTypeOf(const std::string& extension) {
  if (extension == "doc") return "application/msword";
  if (extension == "docx") return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  if (extension == "dot") return "application/msword-template";
  if (extension == "txt") return "text/plain";
  if (extension == "rtf") return "application/rtf";
  return "application/x-mswrite";
}

// Lets file managers see the change at once; harmless when the tool is not installed.
void RefreshDesktopDatabase(const fs::path& folder) {
  const std::string dir = folder.string();
  char* argv[] = {const_cast<char*>("update-desktop-database"), const_cast<char*>("-q"), const_cast<char*>(dir.c_str()),
                  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr go to /dev/null, so its messages never mix with the program's
  // own output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // A failed spawn, for example when the tool is not installed, is ignored. On success the caller
  // waits for the child, so the database is refreshed before install or remove returns.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0) ::waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

// The "%f" field code makes the file manager pass one file per launch. Each MIME type ends in ";",
// so two types give "text/plain;application/rtf;". NoDisplay keeps the entry out of application
// menus while it is still offered for those types.
std::string DesktopEntryText(const fs::path& program, const std::string& caption,
                             const std::vector<std::string>& mime_types) {
  const std::string exec = platform::DesktopExecLine({program.string(), "%f"});
  const std::string name = platform::DesktopStringValue(caption);
  std::string mime;
  for (const auto& m : mime_types) mime += m + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + name + "\n"
         "Exec=" + exec + "\n"
         "MimeType=" + mime + "\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "Actions=" + std::string(kVerbKey) + ";\n"
         "\n"
         "[Desktop Action " + std::string(kVerbKey) + "]\n"
         "Name=" + name + "\n"
         "Exec=" + exec + "\n";
}

}  // namespace

const std::vector<std::string>& VerbExtensions() {
  static const std::vector<std::string> extensions = {"doc", "docx", "dot", "txt", "rtf", "wri"};
  return extensions;
}

// For the program /opt/v/veltrane this gives "/opt/v/veltrane" "%1", with each part in double
// quotes.
std::string VerbCommandLine(const fs::path& program) { return "\"" + program.string() + "\" \"%1\""; }

void InstallContextMenu(const fs::path& program) {
  const std::string& caption = settings::LangString(80);
  std::vector<std::string> mime_types;
  {
    // The batch is scoped to this block, so the hive is written once, when the batch is destroyed.
    platform::RegistryBatch batch(platform::Hive::ClassesRoot);  // one write of the hive for all verbs
    for (const std::string& ext : VerbExtensions()) {
      // An existing verb is left as it is, so running install again overwrites nothing. The MIME
      // type is still collected for every extension, so the desktop entry always covers all six.
      if (!TRegOp::VerbExists(ext, kVerbKey)) TRegOp::RegisterVerb(ext, kVerbKey, VerbCommandLine(program), caption);
      mime_types.push_back(MimeTypeOf(ext));
    }
  }
  // A desktop entry needs a name even when the language file gave none.
  const fs::path folder = platform::DesktopEntryFolder();
  const std::string text = DesktopEntryText(program, caption.empty() ? "Convert to PDF" : caption, mime_types);
  // The file is replaced atomically, with mode 0644, so a file manager never reads a half-written
  // entry.
  if (!platform::WriteFileAtomically(folder / kVerbDesktopFile, text, 0644))
    throw std::runtime_error("Cannot write the desktop entry " + (folder / kVerbDesktopFile).string());
  RefreshDesktopDatabase(folder);
}

void RemoveContextMenu() {
  {
    platform::RegistryBatch batch(platform::Hive::ClassesRoot);
    for (const std::string& ext : VerbExtensions())
      if (TRegOp::VerbExists(ext, kVerbKey)) TRegOp::RemoveVerb(ext, kVerbKey);
  }
  const fs::path folder = platform::DesktopEntryFolder();
  std::error_code ec;
  // fs::remove returns false when there was no entry, and its error is dropped through ec. The
  // database is refreshed only when a file was actually removed.
  if (fs::remove(folder / kVerbDesktopFile, ec)) RefreshDesktopDatabase(folder);
}

}  // namespace veltrane::app
