/*
 * Registers, finds and removes a context-menu verb of a file extension under HKEY_CLASSES_ROOT.
 * Each public call reads the extension key's default value as its ProgID and follows CurVer to the
 * last ProgID of the chain. It then works on "<ProgID>\shell\<verb>". Only RegisterVerb writes
 * values: a ProgID named after the extension when there is none, the caption, and the quoted
 * command.
 */
#include "app/shell_verb.h"

#include <optional>
#include <set>
#include <stdexcept>

#include "platform/registry.h"
#include "settings/text_compare.h"

namespace veltrane::app {

using platform::Hive;
using platform::Registry;

namespace {

std::string WithDot(const std::string& extension) {
  // "pdf" and ".pdf" both give ".pdf", and an empty extension gives ".".
  return (!extension.empty() && extension[0] == '.') ? extension : "." + extension;
}

std::string DefaultValue(Registry& reg, const std::string& key) {
  if (!reg.OpenKeyReadOnly(key)) return {};
  // A missing default value reads as empty, and so does one of blanks only.
  return settings::TrimText(reg.ReadString("").value_or(""));
}

// Follows "CurVer" from a ProgID to the last one of its chain. A chain that comes back to a
// ProgID already seen, or a "CurVer" without a name, ends there instead of looping.
std::string FollowCurVer(Registry& reg, std::string prog_id, bool create) {
  // Names are stored folded by settings::FoldCase, and each next name is checked in the same form,
  // so ProgIDs differing only in case count as one.
  std::set<std::string> seen;
  while (true) {
    if (create ? !reg.OpenKey(prog_id, true) : !reg.KeyExists(prog_id))
      throw std::runtime_error("Open registry entry error: " + prog_id);
    seen.insert(settings::FoldCase(prog_id));
    if (!reg.KeyExists(prog_id + "\\CurVer")) return prog_id;
    const std::string next = DefaultValue(reg, prog_id + "\\CurVer");
    // For example, A's CurVer names B and B's CurVer names A again. A is already seen, so the walk
    // returns B.
    if (next.empty() || seen.count(settings::FoldCase(next))) return prog_id;
    prog_id = next;
  }
}

// The verb's key under the extension's ProgID; nothing when the extension names no ProgID.
std::optional<std::string> VerbKey(Registry& reg, const std::string& extension, const std::string& verb) {
  // The extension key is opened with creation allowed, which also happens on the lookups done by
  // VerbExists and RemoveVerb.
  if (!reg.OpenKey(WithDot(extension), true)) return std::nullopt;
  const std::string prog_id = settings::TrimText(reg.ReadString("").value_or(""));
  if (prog_id.empty()) return std::nullopt;
  return FollowCurVer(reg, prog_id, true) + "\\shell\\" + verb;
}

}  // namespace

bool TRegOp::RegisterVerb(const std::string& extension, const std::string& verb, const std::string& command_line,
                          const std::string& caption) {
  std::string command = command_line;
  // `C:\v.exe` becomes `"C:\v.exe"`, and a quoted command stays as it is. An empty command or a
  // lone quote becomes `""`, because a single quote is both first and last character.
  if (command.empty() || command.front() != '"') command = "\"" + command;
  if (command.size() < 2 || command.back() != '"') command += '"';

  Registry reg(Hive::ClassesRoot);
  const std::string ext = WithDot(extension);
  if (!reg.OpenKey(ext, true)) throw std::runtime_error("Open registry entry error: " + ext);
  std::string prog_id = settings::TrimText(reg.ReadString("").value_or(""));
  if (prog_id.empty()) {
    // For example, ".pdf" without a ProgID gets "pdfFile", which is written as the extension's
    // default value before the walk.
    prog_id = ext.substr(1) + "File";
    if (!reg.WriteString("", prog_id)) throw std::runtime_error("Open registry entry error: " + ext);
  }
  prog_id = FollowCurVer(reg, prog_id, true);
  const std::string verb_key = prog_id + "\\shell\\" + verb;
  if (!reg.OpenKey(verb_key, true) || !reg.WriteString("", caption))
    throw std::runtime_error("Open registry entry error:" + verb_key);
  if (!reg.OpenKey(verb_key + "\\command", true) || !reg.WriteString("", command))
    throw std::runtime_error("Open registry entry error:" + verb_key + "\\command");
  return true;
}

bool TRegOp::VerbExists(const std::string& extension, const std::string& verb) {
  Registry reg(Hive::ClassesRoot);
  const auto key = VerbKey(reg, extension, verb);
  return key && reg.KeyExists(*key);
}

bool TRegOp::RemoveVerb(const std::string& extension, const std::string& verb) {
  Registry reg(Hive::ClassesRoot);
  const auto key = VerbKey(reg, extension, verb);
  if (!key) return false;
  // This returns true even when the verb was absent, since the result says only whether the
  // extension names a ProgID.
  if (reg.KeyExists(*key)) reg.DeleteKey(*key);
  return true;
}

}  // namespace veltrane::app
