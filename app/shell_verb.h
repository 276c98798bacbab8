#pragma once
// Context-menu verbs of file types in HKEY_CLASSES_ROOT: extension key -> ProgID (following
// "CurVer") -> "shell\<verb>" (caption) -> "command" (command line).

#include <string>

namespace veltrane::app {

class TRegOp {
 public:
  // Registers the verb; throws std::runtime_error("Open registry entry error: ...") when a key
  // cannot be opened. An extension without a leading "." gets one.
  static bool RegisterVerb(const std::string& extension, const std::string& verb, const std::string& command_line,
                           const std::string& caption);
  static bool VerbExists(const std::string& extension, const std::string& verb);
  // True when the extension has a ProgID; the verb key is deleted if present.
  static bool RemoveVerb(const std::string& extension, const std::string& verb);
};

}  // namespace veltrane::app
